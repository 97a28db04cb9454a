// BER-TLV data objects as the EMV kernel and the pages exchange them: tags
// of one or two bytes, lengths in one byte or 0x81/0x82 forms.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// One object read from a buffer: its tag and the offsets of its parts.
struct tlv_object {
  uint16_t tag = 0;
  std::size_t tag_len = 0;    // 1 or 2
  std::size_t len_len = 0;    // 1, 2 (0x81) or 3 (0x82)
  std::size_t value_len = 0;  // within the data
  std::size_t value_at() const { return tag_len + len_len; }
  std::size_t size() const { return value_at() + value_len; }
};

// The object at the start of `data`; nullopt when its tag or length runs past
// the data, its length has a longer form than 0x82, or its value runs past.
std::optional<tlv_object> tlv_read(std::span<const uint8_t> data);

// Where a top-level object lies in a buffer.
struct tlv_place {
  std::size_t at = 0;
  tlv_object obj;
};

// The first top-level object of `tag` (0x00 and 0xFF between objects are
// padding); nullopt when absent, or when a malformed object comes first
// (then *malformed is set, when given).
std::optional<tlv_place> tlv_find_top(std::span<const uint8_t> data, uint16_t tag, bool* malformed = nullptr);

// The size of a tag whose first byte is `first`: 2 when its low five bits are
// all ones, else 1.
constexpr std::size_t tlv_tag_size(uint8_t first) { return (first & 0x1F) == 0x1F ? 2 : 1; }
// The tag at `p`, of GetTagLen bytes, high byte first.
uint16_t tlv_tag_at(const uint8_t* p);
// Writes `tag` as objects carry it: one byte below 0x100, else two, high byte
// first. The count written.
std::size_t tlv_put_tag(uint16_t tag, uint8_t* out);

// The tag and length fields before an object's value.
struct tlv_head {
  std::array<uint8_t, 5> bytes{};
  std::size_t size = 0;
  std::span<const uint8_t> view() const& { return {bytes.data(), size}; }
  std::span<const uint8_t> view() const&& = delete;  // would outlive its bytes
};
// The head of an object of `tag` with `value_len` value bytes: a one-byte
// length below 0x80, 0x81 and one byte up to 0xFF, else 0x82 and two bytes
// (callers keep values within 0xFFFF bytes).
tlv_head tlv_make_head(uint16_t tag, std::size_t value_len);

// 2 when the low five bits of the first byte are all ones, else 1.
int GetTagLen(const uint8_t* p);
// 1 for the short form, else 1 + the low seven bits.
int GetLenLen(const uint8_t* p);
// The value length of a length field: short form, 0x81 and one byte, 0x82 and
// two bytes big-endian; -1 for a longer form.
int GetValLen(const uint8_t* p);
// 2 (constructed) when bit 0x20 of the tag's first byte is set, else 1.
int DataObjectType(const uint8_t* p);
// Whether the object at `p` carries `tag` (one byte below 0x100, else two).
bool CompareTag(uint16_t tag, const uint8_t* p);
// The first object of `tag` in `len` bytes, searched depth-first inside
// constructed objects (0x00 and 0xFF between objects are padding); null when
// absent. A malformed object ends the search at its place.
const uint8_t* FindDataObject(uint16_t tag, const uint8_t* tlv, int len);

// Appends an object to `buffer` holding *buffer_len bytes: values up to 126
// bytes take a one-byte length, 128 to 255 0x81 and one byte; 127, longer
// values and a result above `max_len` are refused. 0, or -1 unchanged.
int AddTLVData(uint16_t tag, int len, const uint8_t* value, uint8_t* buffer, int* buffer_len, int max_len);
// Gives the first object of `tag` among the top-level objects its new value:
// 0 (also when the tag is absent), or -1 unchanged when the buffer holds more
// than 200 bytes, the value cannot be encoded or the result exceeds `max_len`.
int UpdateTLVData(uint16_t tag, int len, const uint8_t* value, uint8_t* buffer, int* buffer_len, int max_len);
// Removes the first top-level object of `tag`, closing the gap: 0 (also when
// absent), or -1 for a malformed buffer.
int RemoveTLVData(uint16_t tag, uint8_t* buffer, int* buffer_len);
