// Byte-string helpers of the codec tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cvmsg_test {

using Bytes = std::vector<std::uint8_t>;

// "16 03 33" -> {0x16, 0x03, 0x33}; blanks are ignored.
inline Bytes hex(std::string_view text) {
  Bytes out;
  int nibbles = 0;
  std::uint8_t cur = 0;
  for (const char c : text) {
    if (c == ' ') continue;
    // Setting bit 0x20 turns 'F' into 'f', so both give 15. Other characters are not checked, so
    // text must hold hex digits and blanks alone.
    const int v = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    cur = static_cast<std::uint8_t>((cur << 4) | v);
    // Each second digit completes a byte; an odd last digit is dropped. Older digits are shifted
    // out of cur, so it needs no reset.
    if (++nibbles % 2 == 0) out.push_back(cur);
  }
  return out;
}

inline Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

template <typename... Parts>
Bytes join(const Parts&... parts) {
  Bytes out;
  (out.insert(out.end(), parts.begin(), parts.end()), ...);
  return out;
}

}  // namespace cvmsg_test
