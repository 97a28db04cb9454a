#include "browser/parsers/icc/icc_tlv.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr int kUpdateRoom = 200;

bool is_padding(uint8_t b) { return b == 0x00 || b == 0xFF; }

std::span<const uint8_t> bytes_of(const uint8_t* p, int len) {
  if (p == nullptr || len <= 0) return {};
  return {p, static_cast<std::size_t>(len)};
}

// The tag and length of an object of `tag` with `len` value bytes; 0 when
// the length cannot be encoded.
std::size_t encode_head(uint16_t tag, int len, std::array<uint8_t, 4>& head) {
  if (len < 0 || len == 127 || len > 255) return 0;
  std::size_t n = 0;
  if (tag > 0xFF) head[n++] = static_cast<uint8_t>(tag >> 8);
  head[n++] = static_cast<uint8_t>(tag);
  if (len > 127) head[n++] = 0x81;
  head[n++] = static_cast<uint8_t>(len);
  return n;
}

const uint8_t* find_deep(uint16_t tag, std::span<const uint8_t> data) {
  std::size_t at = 0;
  while (at < data.size()) {
    if (is_padding(data[at])) {
      ++at;
      continue;
    }
    const auto rest = data.subspan(at);
    const auto obj = tlv_read(rest);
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

std::optional<tlv_object> tlv_read(std::span<const uint8_t> data) {
  if (data.empty()) return std::nullopt;
  tlv_object obj;
  obj.tag_len = (data[0] & 0x1F) == 0x1F ? 2 : 1;
  if (data.size() < obj.tag_len + 1) return std::nullopt;
  obj.tag = obj.tag_len == 2 ? static_cast<uint16_t>(data[0] << 8 | data[1]) : data[0];
  const std::size_t l = obj.tag_len;
  const uint8_t first = data[l];
  if (first < 0x80) {
    obj.len_len = 1;
    obj.value_len = first;
  } else if (first == 0x81) {
    obj.len_len = 2;
    if (data.size() < l + 2) return std::nullopt;
    obj.value_len = data[l + 1];
  } else if (first == 0x82) {
    obj.len_len = 3;
    if (data.size() < l + 3) return std::nullopt;
    obj.value_len = static_cast<std::size_t>(data[l + 1] << 8 | data[l + 2]);
  } else {
    return std::nullopt;
  }
  if (data.size() - obj.value_at() < obj.value_len) return std::nullopt;
  return obj;
}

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
      if (malformed != nullptr) *malformed = true;
      return std::nullopt;
    }
    if (obj->tag == tag) return tlv_place{at, *obj};
    at += obj->size();
  }
  return std::nullopt;
}

int GetTagLen(const uint8_t* p) { return (p[0] & 0x1F) == 0x1F ? 2 : 1; }

int GetLenLen(const uint8_t* p) { return (p[0] & 0x80) != 0 ? 1 + (p[0] & 0x7F) : 1; }

int GetValLen(const uint8_t* p) {
  if (p[0] < 0x80) return p[0];
  if (p[0] == 0x81) return p[1];
  if (p[0] == 0x82) return p[1] << 8 | p[2];
  return -1;
}

int DataObjectType(const uint8_t* p) { return (p[0] & 0x20) != 0 ? 2 : 1; }

bool CompareTag(uint16_t tag, const uint8_t* p) {
  if (GetTagLen(p) == 2) return tag == static_cast<uint16_t>(p[0] << 8 | p[1]);
  return tag == p[0];
}

const uint8_t* FindDataObject(uint16_t tag, const uint8_t* tlv, int len) { return find_deep(tag, bytes_of(tlv, len)); }

int AddTLVData(uint16_t tag, int len, const uint8_t* value, uint8_t* buffer, int* buffer_len, int max_len) {
  if (buffer == nullptr || buffer_len == nullptr || *buffer_len < 0 || (len > 0 && value == nullptr)) return -1;
  std::array<uint8_t, 4> head{};
  const std::size_t n = encode_head(tag, len, head);
  if (n == 0) return -1;
  const int total = *buffer_len + static_cast<int>(n) + len;
  if (total > max_len) return -1;
  std::memcpy(buffer + *buffer_len, head.data(), n);
  if (len > 0) std::memcpy(buffer + *buffer_len + n, value, static_cast<std::size_t>(len));
  *buffer_len = total;
  return 0;
}

int UpdateTLVData(uint16_t tag, int len, const uint8_t* value, uint8_t* buffer, int* buffer_len, int max_len) {
  if (buffer == nullptr || buffer_len == nullptr || *buffer_len < 0 || (len > 0 && value == nullptr)) return -1;
  if (*buffer_len > kUpdateRoom) return -1;
  const auto found = tlv_find_top(bytes_of(buffer, *buffer_len), tag);
  if (!found) return 0;
  const auto [at, obj] = *found;
  std::array<uint8_t, 4> head{};
  const std::size_t n = encode_head(tag, len, head);
  if (n == 0) return -1;
  const std::size_t rest_at = at + obj.size();
  const std::size_t rest_len = static_cast<std::size_t>(*buffer_len) - rest_at;
  const std::size_t total = at + n + static_cast<std::size_t>(len) + rest_len;
  if (max_len < 0 || total > static_cast<std::size_t>(max_len)) return -1;
  // The value may lie inside the buffer itself: build apart, then copy.
  std::vector<uint8_t> out(buffer, buffer + at);
  out.insert(out.end(), head.begin(), head.begin() + static_cast<std::ptrdiff_t>(n));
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
  if (!found) return malformed ? -1 : 0;
  const auto [at, obj] = *found;
  const std::size_t rest_at = at + obj.size();
  std::memmove(buffer + at, buffer + rest_at, static_cast<std::size_t>(*buffer_len) - rest_at);
  *buffer_len -= static_cast<int>(obj.size());
  return 0;
}
