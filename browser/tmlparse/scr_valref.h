// Value references in a screen image: one type byte (valref_type), then
//   0 integer      32-bit value                       5 bytes
//   1 string       string                             2 + length
//   2 opaque       16-bit length n, then n bytes      3 + n
//   3 date         the 12-byte date of scr_date.h     13
//   9 variable     string (the name)                  2 + length
//  11 script call  string (the text after "func:")    2 + length
//  12 expression   string (the text after "exp:")     2 + length
//  20 unspecified  nothing                            1
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/scr_cursor.h"
#include "browser/tmlparse/scr_layout.h"
#include "browser/tmlparse/tml_valref.h"
#include "utils/common/result.h"
#include "varlib/valref_type.h"
#include "varlib/varlib_types.h"

// The longest value a constant may convert to.
inline constexpr int SCR_VALREF_MAX_VALUE = 32768;

// Appends the value reference of `src`. A variable name, script call,
// expression or unspecified value keeps its own type and text. An opaque
// constant is written as it is, when `type` is VALREF_OPAQUE. Any other
// constant is converted to `type` (a constant kind) by the variable store:
// to opaque by the string-to-opaque cast; to a string with a `format` by
// removing that format; otherwise by the conversion with `format`.
// BXML_ERR_CONVERT when the conversion fails or yields less than 1 or more
// than 32768 bytes, or the type does not allow the constant;
// BXML_ERR_SCREEN_TOO_BIG when it does not fit (nothing is then written).
int valref_write(tml_parser_state* ps, const tml_valref* src, valref_type type, const char* format);

// A value to write: the source, the type of a constant and its format.
struct scr_valref_src {
  const tml_valref* src = nullptr;  // null writes an unspecified reference
  valref_type type = VALREF_STRING;
  const char* format = nullptr;
};
int scr_write_valref(tml_parser_state* ps, const scr_valref_src& value);

// A value reference read from an image; texts and bytes point into it.
struct scr_valref_view {
  valref_type type = VALREF_UNSPECIFIED;
  int32_t integer = 0;             // VALREF_INT
  std::string_view text;           // string, variable name, script, expression
  std::span<const uint8_t> bytes;  // VALREF_OPAQUE
  tml_datetime date{};             // VALREF_DATE

  bool specified() const { return type != VALREF_UNSPECIFIED; }
};

// Reads the value reference at the cursor; SCR_ERR_BAD_IMAGE for an unknown
// type byte or one that runs past the image.
zuk::Result<scr_valref_view> scr_read_valref(ScrCursor& c);
// The same for readers of whole records, which check the cursor once at the
// end: an empty view when it fails, the failure left in the cursor.
scr_valref_view scr_read_valref_or_empty(ScrCursor& c);
// The size of the value reference at `pos` without reading it; 0 for an
// unknown type byte or one that runs past the image.
std::size_t scr_valref_size(std::span<const uint8_t> image, std::size_t pos);
