// The frame reader over any byte stream, inflation included.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "network/media/istp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  const istp_read_fn read = [&](std::span<std::uint8_t> into) {
    // A read is all or nothing: one that asks for more than is left fails and consumes nothing, so
    // `at` never passes `size`.
    if (size - at < into.size()) return -1;
    if (!into.empty()) std::memcpy(into.data(), data + at, into.size());
    at += into.size();
    return 0;
  };
  // Refusing the input is a valid outcome too.
  BufferHolder payload;
  (void)istp_read_frame(read, payload);
  return 0;
}
