/*
 * Converts bytes to and from hexadecimal text and BCD digits, without keeping state between calls.
 * Each text reader gets its hexadecimal digit values from one function, while the writers index
 * two digit strings by nibble. The spaced form has its own reader and writer; the packed readers
 * and terminated writers are built on each other, so a change to the inner one reaches them all.
 * Output goes to buffers the caller provides, except for one function that returns a string.
 */
#include "utils/common/hex_codec.h"

#include <algorithm>
#include <climits>

#include "utils/common/char_class.h"

namespace {

constexpr std::string_view kDigits = "0123456789abcdef";
constexpr std::string_view kUpperDigits = "0123456789ABCDEF";

using zuk::is_space;

// One above the largest byte, so a capped value still fails the range check in hex_decode. Capping
// at each digit keeps a long number from overflowing: "1fff" goes 1, 31, 256, 256.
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
      hex_digit_value(text[i + 2]) >= 0) {
    i += 2;
  }
  const std::size_t first = i;
  unsigned value = 0;
  for (; i < text.size() && hex_digit_value(text[i]) >= 0; ++i) {
    value = std::min(kTooBig, value * 16 + static_cast<unsigned>(hex_digit_value(text[i])));
  }
  // A lone sign ends here with the position unmoved.
  if (i == first) return -1;
  at = i;
  if (negative && value != 0) return static_cast<int>(kTooBig);
  return static_cast<int>(value);
}

}  // namespace

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::size_t hex_encode(std::span<const std::uint8_t> src, std::span<char> trg) {
  if (src.empty() || trg.empty()) return 0;
  // Leaves out the terminator, and with it the blank after the last byte: for 0a ff in an ample
  // target, room is 5, so the second group gives two characters and the result is "0a ff",
  // returning 6.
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
    // Without this test "0a,ff" would be split at the comma. Bytes stored before a failure stay in
    // bin.
    if (at < hexstr.size() && !is_space(hexstr[at])) return -1;
    bin[written++] = static_cast<std::uint8_t>(value);
  }
  return static_cast<int>(written);
}

void hex_asc(char* dst, const uint8_t* src, int len) {
  // Digit k of the output is nibble k + (len odd) of the source.
  const int skip = len & 1;
  // For len 3 and bytes 0A BC, n runs 1, 2, 3 and gives "ABC".
  for (int k = 0; k < len; ++k) {
    const int n = k + skip;
    const uint8_t b = src[n / 2];
    dst[k] = kUpperDigits[n % 2 == 0 ? b >> 4 : b & 0x0F];
  }
}

void hex_str(char* dst, const uint8_t* src, int len) {
  hex_asc(dst, src, len);
  // dst needs len + 1 characters; a negative len yields an empty text.
  dst[len < 0 ? 0 : len] = '\0';
}

int pack(const char* text, uint8_t* out, int* length) {
  if (text == nullptr || length == nullptr) return -1;
  int count = 0;
  // -1 means no first digit is pending. Blanks do not reset it, so "0 A" is still one byte.
  int high = -1;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == ' ') continue;
    const int v = hex_digit_value(*p);
    if (v < 0) return -1;
    if (high < 0) {
      high = v;
      continue;
    }
    if (count >= *length) return -1;
    out[count++] = static_cast<uint8_t>(high << 4 | v);
    high = -1;
  }
  // A digit left over means an odd count. *length is written only after this check, so failure
  // leaves it unchanged.
  if (high >= 0) return -1;
  *length = count;
  return 0;
}

void unpack(char* dst, const uint8_t* src, int lsrc) { hex_str(dst, src, 2 * lsrc); }

std::string hex_text(std::span<const uint8_t> bytes, hex_case letters) {
  const std::string_view digits = letters == hex_case::upper ? kUpperDigits : kDigits;
  std::string out;
  out.reserve(2 * bytes.size());
  for (const uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0F]);
  }
  return out;
}

std::optional<std::size_t> hex_parse(std::string_view text, std::span<uint8_t> out) {
  // Through a terminated copy: the checks read C strings, and so stop where
  // the text would for the kernel.
  const std::string digits(text);
  int length = static_cast<int>(out.size());
  // IsHexaString comes first because pack alone would accept an empty text and skip blanks.
  if (IsHexaString(digits.c_str()) == 0 || pack(digits.c_str(), out.data(), &length) != 0) return std::nullopt;
  return static_cast<std::size_t>(length);
}

int IsHexaString(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (hex_digit_value(*p) < 0) return 0;
  }
  return 1;
}

void long_bcd(uint8_t* buf, int len, uint64_t val) {
  // Limits the value to five digit pairs. The loop fills from the last byte: 12345 in five bytes
  // becomes 00 00 01 23 45.
  val %= 10000000000ULL;
  for (int i = len - 1; i >= 0; --i) {
    buf[i] = bcd_byte(static_cast<unsigned>(val % 100));
    val /= 100;
  }
}

uint64_t bcda_long(const uint8_t* buf, int len) {
  uint64_t v = 0;
  // A byte 1F counts as 1 * 10 + 15 = 25.
  for (int i = 0; i < len; ++i) v = v * 100 + (buf[i] >> 4) * 10 + (buf[i] & 0x0F);
  return v;
}

std::optional<std::size_t> bcd_pack_low_first(std::string_view digits, std::span<uint8_t> out) {
  if (digits.empty() || digits.size() > 2 * out.size() ||
      digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  // The digits are OR-ed in below, so old contents would mix with them. Rejected input returns
  // earlier and leaves out untouched.
  std::fill(out.begin(), out.end(), uint8_t{0});
  for (std::size_t k = 0; k < digits.size(); ++k) {
    // k counts from the last digit: pairs fill the bytes from the first on.
    const auto digit = static_cast<uint8_t>(digits[digits.size() - 1 - k] - '0');
    // "123" gives 23 01 and returns 2.
    out[k / 2] |= static_cast<uint8_t>(k % 2 == 0 ? digit : digit << 4);
  }
  return (digits.size() + 1) / 2;
}
