// Compiled formatters: a formatter string parsed once into items, kept in a
// small cache so that formatting text while it is typed does not parse the
// mask again for every key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "utils/common/result.h"
#include "varlib/varlib_types.h"

enum frmt_type : uint8_t {
  FRMT_NUM = 0,   // digit position
  FRMT_SYM,       // character position
  FRMT_SIGN,      // where an integer's "-" goes
  FRMT_YYYY,
  FRMT_YY,
  FRMT_MM,
  FRMT_DD,
  FRMT_HH,
  FRMT_MN,
  FRMT_SS,
  FRMT_AMPM,      // "AM"/"PM"
  FRMT_AMPM_LC,   // "am"/"pm"
  FRMT_GMT,
  FRMT_PATT,      // literal text
  FRMT_EMPTY,     // no item (a mask without a repeated position)
};

// One compiled item. Literal text lives in the owning mask's copy of the
// formatter string.
struct frmt_item {
  frmt_type type = FRMT_EMPTY;
  bool hidden = false;   // positions: shown as "*"
  uint16_t offset = 0;   // literals: where the text starts in frmt_mask::text
  uint16_t length = 0;   // literals: its length
};

// A run of items with its counts of positions and of literal characters.
struct frmt_array {
  std::vector<frmt_item> items;
  int len_fmt = 0;   // positions (a sign item not counted)
  int len_asis = 0;  // literal characters
};

struct frmt_mask {
  tml_variable_type type = TML_VAR_STRING;
  std::string text;  // the formatter string
  // Strings and integers: the items before the repeated position, the
  // repeated position (type FRMT_EMPTY when none) and the items after it, in
  // the order of the walk (an integer mask applied from the right is stored
  // reversed). Dates: every item in `left`.
  frmt_array left;
  frmt_item repeat;
  frmt_array right;
  bool reversed = false;      // integers: "^", digits fill from the right
  bool sign_allowed = false;  // integers: "-"
  // Strings: a digit position after "c*" or a character position after
  // "n*"; such a mask cannot take typed text.
  bool input_conflict = false;
  // Dates.
  bool has_gmt = false;
  bool has_ampm = false;
  int date_width = 0;  // characters of all tokens
  // Dates: the digit mask used while the date is typed.
  std::shared_ptr<const frmt_mask> input_mask;

  bool has_repeat() const { return repeat.type != FRMT_EMPTY; }
  // Text typed into an integer shows its empty positions as zeros where
  // none can stand after a digit typed (a mask filled from the right, or
  // one with a single fixed position, as "-0*"): 5 typed into an amount
  // reads "0.05", where "-.-5" would read as a negative amount. Elsewhere
  // ("12--" in "0000") a zero would read as a digit typed.
  bool zeros_lead() const { return type == TML_VAR_INT && (reversed || positions() <= 1); }
  int positions() const { return left.len_fmt + right.len_fmt; }
  int literal_chars() const { return left.len_asis + right.len_asis; }
  std::string_view literal(const frmt_item& item) const { return {text.data() + item.offset, item.length}; }
};

using frmt_mask_ptr = std::shared_ptr<const frmt_mask>;

// Adds the literal character at `offset` of the mask text to `items`: it
// joins the last item when that is the literal right before it.
void frmt_add_literal(std::vector<frmt_item>& items, std::size_t offset);

// Parsers; -33113 for an invalid formatter. The text must not be empty.
zuk::Result<frmt_mask_ptr> frmt_parse_string(std::string_view text);
zuk::Result<frmt_mask_ptr> frmt_parse_int(std::string_view text);
zuk::Result<frmt_mask_ptr> frmt_parse_date(std::string_view text);

// The compiled formatter of `type` (string, integer or date; null or ""
// means the type's default), from the cache or parsed and cached. Failures
// are not cached.
zuk::Result<frmt_mask_ptr> frmt_compile(tml_variable_type type, const char* formatter);

// Drops every cached formatter.
void frmt_cache_clear();
