/*
 * Encodes and decodes elements on top of two primitives: write_tl puts a tag and length in front
 * of a value, and parse_tl reads them back and checks that the value fits the span. The typed
 * writers and readers handle the value bytes and return the element's whole size, so a caller
 * walks a message by adding up results. Negative results are failure codes and are passed up
 * unchanged. No state is kept between calls.
 */
#include "utils/cvmsg/tlv_elements.h"

#include <algorithm>

#include "utils/cvmsg/iomsg_codes.h"

namespace cvmsg {

namespace {

// The longest length form: 0x84 and four bytes.
constexpr int kMaxLengthBytes = 4;

std::uint8_t byte_of(std::uint32_t v, int index_from_low) {
  return static_cast<std::uint8_t>(v >> (8 * index_from_low));
}

}  // namespace

int significant_bytes(std::uint32_t v) {
  // The bound of 4 also keeps the shift at 24 bits or less: 0xFF gives 1, 0x100 gives 2.
  int n = 1;
  while (n < 4 && (v >> (8 * n)) != 0) ++n;
  return n;
}

// Must agree with write_tl, because tlv_add_param states the outer length before the inner
// elements are written. A length of 127 takes 2 bytes, 128 takes 3 and 256 takes 4.
std::size_t tl_size(std::size_t len) {
  return len <= 0x7F ? 2 : 2 + static_cast<std::size_t>(significant_bytes(static_cast<std::uint32_t>(len)));
}

int write_tl(std::span<std::uint8_t> out, std::uint8_t tag, std::uint32_t len) {
  std::size_t at = 0;
  auto put = [&](std::uint8_t b) {
    if (at >= out.size()) return false;
    out[at++] = b;
    return true;
  };
  if (!put(tag)) return IOMSG_ERR_NO_ROOM;
  if (len <= 0x7F) return put(static_cast<std::uint8_t>(len)) ? static_cast<int>(at) : IOMSG_ERR_NO_ROOM;
  const int n = significant_bytes(len);
  // Long form, high byte first: a length of 300 goes out as 0x82 0x01 0x2C.
  if (!put(static_cast<std::uint8_t>(0x80 + n))) return IOMSG_ERR_NO_ROOM;
  for (int i = n - 1; i >= 0; --i)
    if (!put(byte_of(len, i))) return IOMSG_ERR_NO_ROOM;
  return static_cast<int>(at);
}

int tlv_add_string(std::span<std::uint8_t> out, std::string_view text) {
  // Sizes and failure codes share the int result, so the limit leaves room for up to six tag and
  // length bytes below the largest int.
  if (text.size() > 0x7FFFFFF0u) return IOMSG_ERR_NO_ROOM;
  const int tl = write_tl(out, TAG_IA5STRING, static_cast<std::uint32_t>(text.size()));
  if (tl < 0) return tl;
  // write_tl has already placed tl bytes in `out`, so this subtraction cannot wrap.
  if (out.size() - static_cast<std::size_t>(tl) < text.size()) return IOMSG_ERR_NO_ROOM;
  std::copy(text.begin(), text.end(), out.begin() + tl);
  return tl + static_cast<int>(text.size());
}

int tlv_add_int(std::span<std::uint8_t> out, std::uint32_t value) {
  const int n = significant_bytes(value);
  // 127 goes out as 02 01 7F, but 128 has its top bit set and becomes 02 02 00 80; the extra byte
  // must be counted in the length written next.
  const bool pad = (byte_of(value, n - 1) & 0x80) != 0;
  const int tl = write_tl(out, TAG_INTEGER, static_cast<std::uint32_t>(n + (pad ? 1 : 0)));
  if (tl < 0) return tl;
  std::size_t at = static_cast<std::size_t>(tl);
  if (pad) {
    if (at >= out.size()) return IOMSG_ERR_NO_ROOM;
    out[at++] = 0x00;
  }
  for (int i = n - 1; i >= 0; --i) {
    if (at >= out.size()) return IOMSG_ERR_NO_ROOM;
    out[at++] = byte_of(value, i);
  }
  return static_cast<int>(at);
}

int tlv_add_bool(std::span<std::uint8_t> out, bool value) {
  const int tl = write_tl(out, TAG_BOOLEAN, 1);
  if (tl < 0) return tl;
  if (static_cast<std::size_t>(tl) >= out.size()) return IOMSG_ERR_NO_ROOM;
  out[static_cast<std::size_t>(tl)] = value ? 0xFF : 0x00;
  return tl + 1;
}

int tlv_add_param(std::span<std::uint8_t> out, std::string_view id, std::string_view value) {
  if (id.size() > 0x7FFFFFF0u || value.size() > 0x7FFFFFF0u) return IOMSG_ERR_NO_ROOM;
  const std::size_t inner = tl_size(id.size()) + id.size() + tl_size(value.size()) + value.size();
  // The pair's own length is bounded again, since two strings that each pass can exceed the limit
  // together.
  if (inner > 0x7FFFFFF0u) return IOMSG_ERR_NO_ROOM;
  const int tl = write_tl(out, TAG_PARAM, static_cast<std::uint32_t>(inner));
  if (tl < 0) return tl;
  int at = tl;
  const int id_size = tlv_add_string(out.subspan(static_cast<std::size_t>(at)), id);
  if (id_size < 0) return id_size;
  at += id_size;
  const int value_size = tlv_add_string(out.subspan(static_cast<std::size_t>(at)), value);
  if (value_size < 0) return value_size;
  return at + value_size;
}

int parse_tl(std::span<const std::uint8_t> in, std::uint8_t tag, std::uint32_t* len) {
  if (in.size() < 2) return IOMSG_ERR_BAD_MESSAGE;
  if (tag != TAG_ANY && in[0] != tag) return IOMSG_ERR_BAD_MESSAGE;
  std::size_t at = 1;
  std::uint32_t length = in[at++];
  if (length > 0x7F) {
    const int n = static_cast<int>(length - 0x80);
    // A lone 0x80 gives n = 0 and is refused, as are more than four length bytes, which would not
    // fit in `length`.
    if (n < 1 || n > kMaxLengthBytes || in.size() - at < static_cast<std::size_t>(n)) return IOMSG_ERR_BAD_MESSAGE;
    length = 0;
    for (int i = 0; i < n; ++i) length = (length << 8) | in[at++];
  }
  // Compares with the bytes left instead of adding to `at`, so a length near 4 GB cannot wrap past
  // the check.
  if (in.size() - at < length) return IOMSG_ERR_BAD_MESSAGE;
  *len = length;
  return static_cast<int>(at);
}

int tlv_parse_string(std::span<const std::uint8_t> in, std::string_view* text) {
  std::uint32_t len = 0;
  const int tl = parse_tl(in, TAG_IA5STRING, &len);
  if (tl < 0) return tl;
  *text = std::string_view(reinterpret_cast<const char*>(in.data()) + tl, len);
  return tl + static_cast<int>(len);
}

int tlv_parse_int(std::span<const std::uint8_t> in, std::uint32_t* value) {
  std::uint32_t len = 0;
  const int tl = parse_tl(in, TAG_INTEGER, &len);
  if (tl < 0) return tl;
  auto digits = in.subspan(static_cast<std::size_t>(tl), len);
  // An empty value reads as 0. The skipped byte lets 00 FF FF FF FF through as the largest 32-bit
  // value.
  if (!digits.empty() && digits[0] == 0x00) digits = digits.subspan(1);
  if (digits.size() > 4) return IOMSG_ERR_BAD_MESSAGE;
  std::uint32_t v = 0;
  for (const std::uint8_t b : digits) v = (v << 8) | b;
  *value = v;
  return tl + static_cast<int>(len);
}

int tlv_parse_bool(std::span<const std::uint8_t> in, bool* value) {
  std::uint32_t len = 0;
  const int tl = parse_tl(in, TAG_BOOLEAN, &len);
  if (tl < 0) return tl;
  if (len != 1) return IOMSG_ERR_BAD_MESSAGE;
  *value = in[static_cast<std::size_t>(tl)] != 0;
  return tl + 1;
}

int tlv_parse_param(std::span<const std::uint8_t> in, std::string_view* id, std::string_view* value) {
  std::uint32_t len = 0;
  const int tl = parse_tl(in, TAG_PARAM, &len);
  if (tl < 0) return tl;
  // Confines both strings to the pair, so neither can reach into the next element; the size
  // returned follows the outer length.
  const auto pair = in.subspan(static_cast<std::size_t>(tl), len);
  const int id_size = tlv_parse_string(pair, id);
  if (id_size < 0) return id_size;
  const int value_size = tlv_parse_string(pair.subspan(static_cast<std::size_t>(id_size)), value);
  if (value_size < 0) return value_size;
  return tl + static_cast<int>(len);
}

int tlv_skip_tag(std::span<const std::uint8_t> in) {
  std::uint32_t len = 0;
  const int tl = parse_tl(in, TAG_ANY, &len);
  return tl < 0 ? tl : tl + static_cast<int>(len);
}

}  // namespace cvmsg
