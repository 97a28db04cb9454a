/*
 * Finds, appends, replaces and removes tagged objects in buffers the caller owns, each with its
 * own running length. Replacing and removing use the top-level search, whose offset tells which
 * bytes to shift; the recursive search only reads and returns a pointer into the caller's bytes.
 * Changes make their checks first and write last, so a refused call leaves buffer and length as
 * they were.
 */
#include "browser/parsers/icc/icc_tlv.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Limits the bytes held before a replacement; the size after it is bounded by `max_len` alone.
constexpr int kUpdateRoom = 200;

bool is_padding(uint8_t b) { return b == 0x00 || b == 0xFF; }

std::span<const uint8_t> bytes_of(const uint8_t* p, int len) {
  if (p == nullptr || len <= 0) return {};
  return {p, static_cast<std::size_t>(len)};
}

// The head of an object of `tag` with `len` value bytes, in the forms the
// stored buffers take; nullopt for a length they do not.
std::optional<tlv_head> encode_head(uint16_t tag, int len) {
  if (len < 0 || len == 127 || len > 255) return std::nullopt;
  return tlv_make_head(tag, static_cast<std::size_t>(len));
}

// Compares an object before its contents, and its contents before the next sibling. Searching 6F
// 04 84 02 A0 00 for 84 passes 6F, enters its four value bytes and returns the place of 84.
const uint8_t* find_deep(uint16_t tag, std::span<const uint8_t> data) {
  std::size_t at = 0;
  while (at < data.size()) {
    if (is_padding(data[at])) {
      ++at;
      continue;
    }
    const auto rest = data.subspan(at);
    const auto obj = tlv_read(rest);
    // Ends this level only: when the bad object lies inside a constructed one, the caller's loop
    // goes on with the next sibling.
    if (!obj) return nullptr;
    if (obj->tag == tag) return rest.data();
    if (DataObjectType(rest.data()) == 2) {
      if (const uint8_t* inner = find_deep(tag, rest.subspan(obj->value_at(), obj->value_len))) return inner;
    }
    at += obj->size();
  }
  return nullptr;
}

}  // namespace

std::optional<tlv_place> tlv_find_top(std::span<const uint8_t> data, uint16_t tag, bool* malformed) {
  if (malformed != nullptr) *malformed = false;
  std::size_t at = 0;
  while (at < data.size()) {
    if (is_padding(data[at])) {
      ++at;
      continue;
    }
    const auto obj = tlv_read(data.subspan(at));
    if (!obj) {
      // Without a readable length the start of the next object is unknown, so the walk cannot go
      // on.
      if (malformed != nullptr) *malformed = true;
      return std::nullopt;
    }
    if (obj->tag == tag) return tlv_place{at, *obj};
    at += obj->size();
  }
  return std::nullopt;
}

// Reads a second byte for a two-byte tag, so the caller must make sure it is there: 9F 26 gives
// 0x9F26, 82 gives 0x82.
uint16_t tlv_tag_at(const uint8_t* p) { return GetTagLen(p) == 2 ? static_cast<uint16_t>(p[0] << 8 | p[1]) : p[0]; }

int GetTagLen(const uint8_t* p) { return static_cast<int>(tlv_tag_size(p[0])); }

int GetLenLen(const uint8_t* p) { return (p[0] & 0x80) != 0 ? 1 + (p[0] & 0x7F) : 1; }

// Reads up to p[2] without knowing the buffer's end; 82 01 00 gives 256, and a first byte of 0x80
// gives -1.
int GetValLen(const uint8_t* p) {
  if (p[0] < 0x80) return p[0];
  if (p[0] == 0x81) return p[1];
  if (p[0] == 0x82) return p[1] << 8 | p[2];
  return -1;
}

int DataObjectType(const uint8_t* p) { return (p[0] & 0x20) != 0 ? 2 : 1; }

bool CompareTag(uint16_t tag, const uint8_t* p) { return tag == tlv_tag_at(p); }

const uint8_t* FindDataObject(uint16_t tag, const uint8_t* tlv, int len) { return find_deep(tag, bytes_of(tlv, len)); }

int AddTLVData(uint16_t tag, int len, const uint8_t* value, uint8_t* buffer, int* buffer_len, int max_len) {
  if (buffer == nullptr || buffer_len == nullptr || *buffer_len < 0 || (len > 0 && value == nullptr)) return -1;
  const auto head = encode_head(tag, len);
  if (!head) return -1;
  const int total = *buffer_len + static_cast<int>(head->size) + len;
  if (total > max_len) return -1;
  std::memcpy(buffer + *buffer_len, head->bytes.data(), head->size);
  if (len > 0) std::memcpy(buffer + *buffer_len + head->size, value, static_cast<std::size_t>(len));
  *buffer_len = total;
  return 0;
}

int UpdateTLVData(uint16_t tag, int len, const uint8_t* value, uint8_t* buffer, int* buffer_len, int max_len) {
  if (buffer == nullptr || buffer_len == nullptr || *buffer_len < 0 || (len > 0 && value == nullptr)) return -1;
  if (*buffer_len > kUpdateRoom) return -1;
  const auto found = tlv_find_top(bytes_of(buffer, *buffer_len), tag);
  // Success without a change, so a caller that needs the value stored must test for the tag first.
  if (!found) return 0;
  const auto [at, obj] = *found;
  const auto head = encode_head(tag, len);
  if (!head) return -1;
  const std::size_t rest_at = at + obj.size();
  const std::size_t rest_len = static_cast<std::size_t>(*buffer_len) - rest_at;
  // Replacing the five-byte value of 95 at offset 0 in a 10-byte buffer by two bytes: the old
  // object takes 7, leaving 3, and the total is 0 + 2 + 2 + 3 = 7.
  const std::size_t total = at + head->size + static_cast<std::size_t>(len) + rest_len;
  if (max_len < 0 || total > static_cast<std::size_t>(max_len)) return -1;
  // The value may lie inside the buffer itself: build apart, then copy.
  std::vector<uint8_t> out(buffer, buffer + at);
  const auto head_bytes = head->view();
  out.insert(out.end(), head_bytes.begin(), head_bytes.end());
  if (len > 0) out.insert(out.end(), value, value + len);
  out.insert(out.end(), buffer + rest_at, buffer + rest_at + rest_len);
  std::copy(out.begin(), out.end(), buffer);
  *buffer_len = static_cast<int>(out.size());
  return 0;
}

int RemoveTLVData(uint16_t tag, uint8_t* buffer, int* buffer_len) {
  if (buffer == nullptr || buffer_len == nullptr || *buffer_len < 0) return -1;
  bool malformed = false;
  const auto found = tlv_find_top(bytes_of(buffer, *buffer_len), tag, &malformed);
  // Tells a tag that is absent from a search cut short by a malformed object.
  if (!found) return malformed ? -1 : 0;
  const auto [at, obj] = *found;
  const std::size_t rest_at = at + obj.size();
  // Source and target can overlap, hence memmove; the bytes beyond the new length keep their old
  // contents.
  std::memmove(buffer + at, buffer + rest_at, static_cast<std::size_t>(*buffer_len) - rest_at);
  *buffer_len -= static_cast<int>(obj.size());
  return 0;
}
