// Attribute readers of configuration documents. Records of the table files
// are filled through tables of rows (attr_parse): each maps an attribute to
// a typed field of the fixed-layout record; an element reads its list with
// the markup reader's attribute-table reader (bxml_attr_table.h) over the
// rows init_attrs makes of its table, and any rows of its own. Attribute
// codes are extended: 00, page, code names a page-1 attribute.
//
// Results: 0 (or the count said) or a negative code of bxml_errors.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "browser/tmlparse/bxml_attr_table.h"
#include "browser/tmlparse/bxml_reader.h"

// How a field keeps its value (numbers little-endian).
enum cfgm_field_type : uint8_t {
  CFGM_FIELD_BOOL = 1,    // value token "true" or "false": uint8 1 or 0
  CFGM_FIELD_STRING = 2,  // up to field_size characters, then a 0 byte
  CFGM_FIELD_POS = 3,     // 0..99, a position or length: uint8
  CFGM_FIELD_INT8 = 4,
  CFGM_FIELD_INT16 = 5,
  CFGM_FIELD_INT32 = 6,
  CFGM_FIELD_UINT8 = 7,
  CFGM_FIELD_UINT16 = 8,
  CFGM_FIELD_UINT32 = 9,
};

// One row of a record's attribute table.
struct attr_parse {
  int16_t field_offset;  // of the field in the record
  uint16_t attribute;    // its token
  uint8_t field_type;    // cfgm_field_type
  uint8_t field_size;    // a string's characters
  bool required;
};

// The value tokens of a boolean.
inline constexpr bxml_token_choice CFGM_BOOL_CHOICES[] = {{150, 1}, {131, 0}};

// The rows that read `attrs` into `record` for one element: none given yet,
// each refusing a second occurrence (-32300). A row of another type than
// 1..9 is left out, so that its attribute is refused (-32309).
std::vector<bxml_attr> init_attrs(std::span<const attr_parse> attrs, void* record);
// Reads the attribute at the cursor by its row: none, -32309.
int parse_attr(tml_parser_state* ps, std::span<bxml_attr> rows);
// The first required row not given: the parser's last attribute is set to
// it and -32310 returned.
int check_attrs(tml_parser_state* ps, std::span<const bxml_attr> rows);
// A whole attribute list of the element whose tag is `tag`, by `rows`.
int cfgm_read_attrs(tml_parser_state* ps, uint8_t tag, std::span<bxml_attr> rows);

// With `p` on an attribute start: its value as a decimal number (with one
// leading '-' when `sign`) into *num: signed 32 bits, or unsigned 32 bits.
// The text is left in *str, which must be null on entry (else -32300). An
// empty text is 0 with `empty_as_zero`; anything else that is no number of
// the range -32308.
int parse_num_string(tml_parser_state* ps, const char** str, int64_t* num, bool sign, bool empty_as_zero);
// With `p` on an attribute start: a boolean value token into *value, which
// must still be 255 (else -32300); any other value -32308.
int read_bool_attr(tml_parser_state* ps, uint8_t* value);
// With `p` on an attribute start: a position or length, 0..99 (-32308).
int read_pos_or_len(tml_parser_state* ps, const char** str, uint8_t* field);

// With `p` on a text: Base64 of at most `max_len` bytes into `data`, its
// length into *result_len; without `result_len` it must be exactly
// `max_len` bytes. A text too long for that -32302; a bad one -32307.
int read_base64(tml_parser_state* ps, uint8_t* data, uint8_t* result_len, std::size_t max_len);
// The next element must be `elem` (-32314) without attributes (-32309): its
// Base64 content as read_base64, then its END (-32305). Without content the
// length is 0, or -32307 when `result_len` is null.
int read_elem_base64(tml_parser_state* ps, uint16_t elem, uint8_t* data, uint8_t* result_len,
                     std::size_t max_len);
// With `p` on a text of 1 to 2 x `max_len` digits (else -32307): packed into
// `max_len` cleared bytes, two digits a byte, the last pair first (the
// earlier digit of a pair in the high nibble; an odd leading digit alone).
// The bytes used.
int read_bcd(tml_parser_state* ps, uint8_t* data, std::size_t max_len);
