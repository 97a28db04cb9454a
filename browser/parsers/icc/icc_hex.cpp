#include "browser/parsers/icc/icc_hex.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void long_bcd(uint8_t* buf, int len, uint64_t val) {
  val %= 10000000000ULL;
  for (int i = len - 1; i >= 0; --i) {
    const auto low = static_cast<uint8_t>(val % 10);
    const auto high = static_cast<uint8_t>(val / 10 % 10);
    buf[i] = static_cast<uint8_t>(high << 4 | low);
    val /= 100;
  }
}

uint64_t bcda_long(const uint8_t* buf, int len) {
  uint64_t v = 0;
  for (int i = 0; i < len; ++i) v = v * 100 + (buf[i] >> 4) * 10 + (buf[i] & 0x0F);
  return v;
}

void hex_asc(char* dst, const uint8_t* src, int len) {
  // Digit k of the output is nibble k + (len odd) of the source.
  const int skip = len & 1;
  for (int k = 0; k < len; ++k) {
    const int n = k + skip;
    const uint8_t b = src[n / 2];
    dst[k] = kHexDigits[n % 2 == 0 ? b >> 4 : b & 0x0F];
  }
}

void hex_str(char* dst, const uint8_t* src, int len) {
  hex_asc(dst, src, len);
  dst[len < 0 ? 0 : len] = '\0';
}

int pack(const char* text, uint8_t* out, int* length) {
  if (text == nullptr || length == nullptr) return -1;
  int count = 0;
  int high = -1;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == ' ') continue;
    const int v = hex_value(*p);
    if (v < 0) return -1;
    if (high < 0) {
      high = v;
      continue;
    }
    if (count >= *length) return -1;
    out[count++] = static_cast<uint8_t>(high << 4 | v);
    high = -1;
  }
  if (high >= 0) return -1;
  *length = count;
  return 0;
}

void unpack(char* dst, const uint8_t* src, int lsrc) { hex_str(dst, src, 2 * lsrc); }

std::string hex_text(std::span<const uint8_t> bytes) {
  std::string out(2 * bytes.size() + 1, '\0');
  unpack(out.data(), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(2 * bytes.size());
  return out;
}

std::optional<std::size_t> hex_parse(std::string_view text, std::span<uint8_t> out) {
  // Through a terminated copy: the checks read C strings, and so stop where
  // the text would for the kernel.
  const std::string digits(text);
  int length = static_cast<int>(out.size());
  if (IsHexaString(digits.c_str()) == 0 || pack(digits.c_str(), out.data(), &length) != 0) return std::nullopt;
  return static_cast<std::size_t>(length);
}

int IsHexaString(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (hex_value(*p) < 0) return 0;
  }
  return 1;
}

void utag_to_tag(uint16_t tag, uint8_t* out) {
  out[0] = static_cast<uint8_t>(tag >> 8);
  out[1] = static_cast<uint8_t>(tag);
}
