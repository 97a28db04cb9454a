// The chip-card parser's BER-TLV buffers over the one reader
// (utils/common/ber_tlv.h): objects found, added, updated and removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "utils/common/ber_tlv.h"

// Where a top-level object lies in a buffer.
struct tlv_place {
  std::size_t at = 0;
  tlv_object obj;
};

// The first top-level object of `tag` (0x00 and 0xFF between objects are
// padding); nullopt when absent, or when a malformed object comes first
// (then *malformed is set, when given).
std::optional<tlv_place> tlv_find_top(std::span<const uint8_t> data, uint16_t tag, bool* malformed = nullptr);

// The tag at `p`, of GetTagLen bytes, high byte first.
uint16_t tlv_tag_at(const uint8_t* p);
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
