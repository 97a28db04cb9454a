// The kernel's length-prefixed buffers read into tag lists: the tags it
// requests, or the data objects it answers with.
#pragma once

#include <cstdint>

inline constexpr int TAG_LIST_MAX = 30;

// At most 30 tags, with, for data objects, each value's length and place in
// the parsed buffer.
struct tag_list {
  uint16_t Nb;
  uint16_t Tag[TAG_LIST_MAX];
  uint16_t TagLength[TAG_LIST_MAX];
  const uint8_t* ptTag[TAG_LIST_MAX];
};

// Kinds of a buffer's contents.
inline constexpr int TAG_LIST_TAGS = 0;  // bare tags
inline constexpr int TAG_LIST_TLV = 1;   // BER-TLV objects

// Parses `data_len` bytes of `buf` into `list` (emptied first): 0x00 and 0xFF
// between entries are padding; a tag whose low five bits are all ones takes
// two bytes. With TAG_LIST_TLV each tag is followed by its length (one byte,
// 0x81 and one, 0x82 and two big-endian) and value; a longer form, a tag or
// value past the data ends the parse keeping the entries before it. Entries
// after the 30th are ignored. Returns the number of entries kept.
int tag_list_get(const uint8_t* buf, int data_len, tag_list* list, int type);
// The kernel's requests in a buffer of `buf_size` bytes: a 16-bit big-endian
// length, then bare tags (a length past the buffer is cut to it).
int emv_tag_request_parse(const uint8_t* buf, int buf_size, tag_list* list);
// Fills `list` with `count` tags (at most 30), no values.
void tag_list_set(tag_list* list, const uint16_t* tags, int count);
// Appends one tag (no value): 0, or -1 when the list holds 30 already.
int tag_list_add(tag_list* list, uint16_t tag);
