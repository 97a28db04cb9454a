#include "utils/common/hex_codec.h"

#include <algorithm>
#include <climits>

#include "utils/common/char_class.h"

namespace {

constexpr std::string_view kDigits = "0123456789abcdef";

using zuk::is_space;

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr unsigned kTooBig = 256;

// Reads one number at `at` the way strtoul(.., 16) does and moves `at` past
// it. Returns kTooBig for values above 255 (negative ones included, which
// strtoul wraps), -1 when there are no digits.
int read_number(std::string_view text, std::size_t& at) {
  std::size_t i = at;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // "0x" is a prefix only when a digit follows; otherwise the "0" is the number.
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      digit_value(text[i + 2]) >= 0) {
    i += 2;
  }
  const std::size_t first = i;
  unsigned value = 0;
  for (; i < text.size() && digit_value(text[i]) >= 0; ++i) {
    value = std::min(kTooBig, value * 16 + static_cast<unsigned>(digit_value(text[i])));
  }
  if (i == first) return -1;
  at = i;
  if (negative && value != 0) return static_cast<int>(kTooBig);
  return static_cast<int>(value);
}

}  // namespace

std::size_t hex_encode(std::span<const std::uint8_t> src, std::span<char> trg) {
  if (src.empty() || trg.empty()) return 0;
  const std::size_t room = std::min(hex_size(src.size()), trg.size()) - 1;
  std::size_t out = 0;
  for (std::size_t i = 0; i < src.size() && out < room; ++i) {
    const char text[3] = {kDigits[src[i] >> 4], kDigits[src[i] & 0x0F], ' '};
    const std::size_t n = std::min<std::size_t>(room - out, 3);
    std::copy_n(text, n, trg.begin() + out);
    out += n;
  }
  trg[out] = '\0';
  return out + 1;
}

int hex_decode(std::string_view hexstr, std::span<std::uint8_t> bin) {
  const std::size_t cap = std::min<std::size_t>(bin.size(), INT_MAX);
  std::size_t written = 0;
  std::size_t at = 0;
  while (written < cap) {
    while (at < hexstr.size() && is_space(hexstr[at])) ++at;
    if (at == hexstr.size()) break;
    const int value = read_number(hexstr, at);
    if (value < 0 || value > 255) return -1;
    if (at < hexstr.size() && !is_space(hexstr[at])) return -1;
    bin[written++] = static_cast<std::uint8_t>(value);
  }
  return static_cast<int>(written);
}
