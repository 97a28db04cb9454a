// Fuzz entry for the readers of message 3.01: the header reader and the item
// reader over the whole input.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "utils/cvmsg/iomsg301.h"

namespace {

volatile unsigned g_sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > INT_MAX) return 0;
  const char* buff = reinterpret_cast<const char*>(data);
  const int len = static_cast<int>(size);

  iomsg301_header hdr{};
  if (iomsg301_mess_parse_header(buff, len, &hdr) >= 0)
    g_sink = g_sink + static_cast<unsigned>(std::strlen(hdr.service_name) + std::strlen(hdr.hash_code));

  int at = 0;
  while (at < len) {
    const char* value = nullptr;
    const int n = iomsg301_mess_parse(buff + at, len - at, &value);
    if (n < 0) break;
    for (int i = 3; i < n; ++i) g_sink = g_sink + static_cast<unsigned char>(value[i - 3]);
    at += n;
  }
  return 0;
}
