// Fuzz entry for the readers of message 3.11: the header and parameter
// readers, the password check, and the header walk of iomsg_add_param.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "utils/cvmsg/iomsg311.h"

namespace {

volatile unsigned g_sink;

// Reads every byte a parsed string claims, so that a bad pointer shows.
void touch(const ia5_str& s) {
  for (std::int32_t i = 0; i < s.len; ++i) g_sink = g_sink + static_cast<unsigned char>(s.str[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > INT_MAX / 2) return 0;
  const char* buff = reinterpret_cast<const char*>(data);
  const int len = static_cast<int>(size);

  iomsg_header hdr{};
  int at = iomsg_parse_header(buff, len, &hdr);
  if (at >= 0) {
    touch(hdr.tgt);
    touch(hdr.src);
    touch(hdr.psswd_hash);
    iomsg_validate_password(&hdr, "secret");
    while (at < len) {
      ia5_str id{}, val{};
      const int n = iomsg_parse_param(buff + at, len - at, &id, &val);
      if (n <= 0) break;
      touch(id);
      touch(val);
      at += n;
    }
  }

  // The input as the header that a parameter is counted in.
  constexpr int kRoom = 64;
  const auto msg = std::make_unique<char[]>(size + kRoom);
  if (size > 0) std::memcpy(msg.get(), data, size);
  iomsg_add_param(msg.get(), "id", "value", msg.get() + size, kRoom);
  return 0;
}
