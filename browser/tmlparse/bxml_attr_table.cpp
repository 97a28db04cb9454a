/*
 * Reads the attribute list of a binary markup element by means of a table of rows, each tying an
 * attribute code to a kind of value, its limits and a target. A caller builds the rows with the
 * factories and passes them to bxml_read_attrs, which fetches one code after another, finds its
 * row and lets that row parse and store the value. The position in the parser state is shared by
 * all readers: a value's reader starts on the last byte of the attribute code and steps over it.
 * Required rows are checked only after the list has ended.
 */
#include "browser/tmlparse/bxml_attr_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "utils/common/byte_order.h"

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "browser/tmlparse/tml_attrs.h"
#include "browser/tmlparse/tml_compile.h"

bxml_attr bxml_attr::text(uint16_t code, const char** out, std::size_t max) {
  bxml_attr row(code, kind::text, out);
  row.max_length_ = max;
  return row;
}

bxml_attr bxml_attr::valref(uint16_t code, tml_valref* out) {
  return {code, kind::valref, out};
}

bxml_attr bxml_attr::constant(uint16_t code, tml_valref* out) {
  return {code, kind::constant, out};
}

// Both limits are inclusive.
bxml_attr bxml_attr::number(uint16_t code, uint32_t* out, uint32_t min, uint32_t max) {
  bxml_attr row(code, kind::number, out);
  row.min_ = min;
  row.max_ = max;
  return row;
}

bxml_attr bxml_attr::length(uint16_t code, uint16_t* out, int pattern) {
  bxml_attr row(code, kind::length, out);
  row.pattern_ = pattern;
  return row;
}

bxml_attr bxml_attr::integer(uint16_t code, void* out, bxml_int_form form) {
  bxml_attr row(code, kind::integer, out);
  row.int_form_ = form;
  return row;
}

// read_field stores up to `size` characters and then a NUL, so `out` needs room for `size` + 1.
bxml_attr bxml_attr::field(uint16_t code, char* out, std::size_t size) {
  bxml_attr row(code, kind::field, out);
  row.max_length_ = size;
  return row;
}

// Without a target the token is still checked against the choices, but nothing is stored.
bxml_attr bxml_attr::token(uint16_t code, std::span<const bxml_token_choice> choices) {
  return token(code, static_cast<int*>(nullptr), choices);
}

bxml_attr bxml_attr::word(uint16_t code, std::span<const bxml_word_choice> choices) {
  return word(code, static_cast<int*>(nullptr), choices);
}

bxml_attr bxml_attr::skip(uint16_t code) {
  return {code, kind::skip, nullptr};
}

bxml_attr bxml_attr::skip_string(uint16_t code) {
  return {code, kind::skip_string, nullptr};
}

// The modifiers work on a temporary row and return a reference to it, so the chain must end in a
// copy or move within the same expression.
bxml_attr&& bxml_attr::given(bool* given) && {
  given_ = given;
  return std::move(*this);
}

bxml_attr&& bxml_attr::check(text_check fn) && {
  text_check_ = std::move(fn);
  return std::move(*this);
}

bxml_attr&& bxml_attr::check(ref_check fn) && {
  ref_check_ = std::move(fn);
  return std::move(*this);
}

int bxml_attr::read_text(tml_parser_state* ps) {
  // The position is on the attribute code, so the byte after it tells how the value is encoded;
  // only an inline string is accepted here.
  if (inline_only_ && (ps->p + 1 >= ps->limit || ps->p[1] != BXML_STR_I)) {
    return BXML_FAIL(BXML_ERR_ATTR_VALUE);
  }
  // A text row keeps the text; a word row keeps what it stands for.
  const char* read = nullptr;
  const char** out = kind_ == kind::text && target_ != nullptr ? static_cast<const char**>(target_) : &read;
  if (unmapped_) {
    // parse_string_simple is called with the position past the attribute code, whereas
    // tml_attr_text gets it still on the code.
    ++ps->p;
    *out = nullptr;
    if (const int rc = parse_string_simple(ps, out, max_length_); rc != 0) return BXML_FAIL(rc);
  } else if (const int rc = tml_attr_text(ps, out, max_length_); rc != 0) {
    return BXML_FAIL(rc);
  }
  if (kind_ == kind::word) {
    const auto found = std::find_if(words_.begin(), words_.end(), [text = *out](const bxml_word_choice& c) {
      return std::strcmp(text, c.word) == 0;
    });
    if (found == words_.end()) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
    if (target_ != nullptr) store_(target_, found->value);
  }
  // The extra check runs last, on text that was read and, for a word row, matched.
  return text_check_ ? text_check_(ps, *out) : 0;
}

int bxml_attr::read_token(tml_parser_state* ps) {
  uint8_t token = 0;
  if (const int rc = tml_attr_token(ps, &token); rc != 0) return BXML_FAIL(rc);
  const auto found = std::find_if(tokens_.begin(), tokens_.end(),
                                  [token](const bxml_token_choice& c) { return c.token == token; });
  // A lenient row accepts an unknown token, leaves the target as it was and still counts as given.
  if (found == tokens_.end()) return lenient_ ? 0 : BXML_FAIL(BXML_ERR_ATTR_VALUE);
  if (target_ != nullptr) store_(target_, found->value);
  return 0;
}

// The text is parsed in 64 bits and compared with the form's limits before being narrowed, so an
// out-of-range value is refused and not cut.
int bxml_attr::read_integer(tml_parser_state* ps) {
  const char* text = nullptr;
  if (const int rc = tml_attr_text(ps, &text, 0); rc != 0) return BXML_FAIL(rc);
  const auto value = bxml_decimal(text, int_form_.is_signed, int_form_.empty_is_zero);
  if (!value || *value < int_form_.min || *value > int_form_.max) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
  if (target_ == nullptr) return 0;
  const std::span<uint8_t> out(static_cast<uint8_t*>(target_), int_form_.bytes);
  // Negative values keep their two's complement low bytes: -1 in a two-byte field is stored as FF
  // FF.
  const auto bits = static_cast<uint64_t>(*value);
  if (int_form_.bytes == 1) out[0] = static_cast<uint8_t>(bits);
  if (int_form_.bytes == 2) zuk::le::write16(out, 0, static_cast<uint16_t>(bits));
  if (int_form_.bytes == 4) zuk::le::write32(out, 0, static_cast<uint32_t>(bits));
  return 0;
}

int bxml_attr::read_field(tml_parser_state* ps) {
  const char* text = nullptr;
  if (const int rc = tml_attr_text(ps, &text, 0); rc != 0) return BXML_FAIL(rc);
  // Longer text is cut without an error.
  const std::size_t length = std::min(std::strlen(text), max_length_);
  auto* out = static_cast<char*>(target_);
  std::memcpy(out, text, length);
  out[length] = '\0';
  return 0;
}

// A row is marked as given only after its value was read without error; that mark serves both the
// refusal of repeats here and the check for missing rows.
int bxml_attr::read(tml_parser_state* ps) {
  if (once_ && is_given()) return BXML_FAIL(BXML_ERR_ATTR_REDEFINED);
  int rc = 0;
  switch (kind_) {
    case kind::skip:
      rc = eat_attr(ps);
      break;
    case kind::skip_string:
      if (ps->p + 1 >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
      if (ps->p[1] != BXML_STR_I) return BXML_FAIL(BXML_ERR_GET_STRING);
      rc = eat_attr(ps);
      break;
    case kind::text:
    case kind::word:
      rc = read_text(ps);
      break;
    case kind::valref:
      rc = parse_valref(ps, static_cast<tml_valref*>(target_));
      if (rc == 0 && ref_check_) rc = ref_check_(ps, *static_cast<tml_valref*>(target_));
      break;
    case kind::constant: {
      auto* out = static_cast<tml_valref*>(target_);
      // The byte after the code picks the form: opaque data is parsed as a reference, and anything
      // else is read as text and wrapped as a string constant.
      if (ps->p + 1 < ps->limit && ps->p[1] == BXML_OPAQUE) {
        rc = parse_valref(ps, out);
      } else {
        const char* text = nullptr;
        rc = tml_attr_text(ps, &text, 0);
        if (rc == 0) *out = tml_valref_text(tml_valref_string, text);
      }
      break;
    }
    case kind::token:
      rc = read_token(ps);
      break;
    case kind::number: {
      uint32_t value = 0;
      rc = parse_int(ps, &value);
      if (rc == BXML_ERR_GET_INT && not_a_number_is_bad_) rc = BXML_ERR_ATTR_VALUE;
      if (rc != 0) break;
      // Stored before the range check, so the target holds the value even when the attribute is
      // then refused.
      if (target_ != nullptr) *static_cast<uint32_t*>(target_) = value;
      if (value < min_ || value > max_) return BXML_FAIL(BXML_ERR_ATTR_VALUE);
      break;
    }
    case kind::length:
      rc = parse_length(ps, static_cast<uint16_t*>(target_), pattern_);
      break;
    case kind::integer:
      rc = read_integer(ps);
      break;
    case kind::field:
      rc = read_field(ps);
      break;
  }
  if (rc != 0) return BXML_FAIL(rc);
  set_given();
  return 0;
}

// Accepts digits only, with a leading minus if signed. "-12" gives -12 when signed and nothing
// when unsigned; a lone "-" gives nothing, even where empty text counts as zero.
std::optional<int64_t> bxml_decimal(std::string_view text, bool is_signed, bool empty_is_zero) {
  if (text.empty()) return empty_is_zero ? std::optional<int64_t>(0) : std::nullopt;
  const bool negative = is_signed && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Far beyond any field: stop before 64 bits overflow.
    if (value > (int64_t{1} << 40)) return std::nullopt;
  }
  return negative ? -value : value;
}

// Returns a one-byte code as it is, or the two bytes after a page switch, high byte first: 01 05
// gives 0x0105.
int get_extended_attr(tml_parser_state* ps) {
  if (ps->p >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  if (*ps->p != BXML_SWITCH_PAGE) return *ps->p;
  if (ps->limit - ps->p < 3) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  const auto code = static_cast<uint16_t>(ps->p[1] << 8 | ps->p[2]);
  // Stops on the last byte of the code, not after it, so that the value's reader can step over one
  // byte as it does for a plain code.
  ps->p += 2;
  return code;
}

// The first row with the code wins; null means the attribute is not in the table.
bxml_attr* bxml_row_of(std::span<bxml_attr> rows, uint16_t code) {
  for (bxml_attr& r : rows) {
    if (r.code() == code) return &r;
  }
  return nullptr;
}

namespace {

// The next attribute of a list: 0 with `*code` set (`p` on the byte its
// value's reader steps over), or BXML_ELEM_END after stepping over the END.
int next_attr(tml_parser_state* ps, bxml_codes codes, uint16_t* code) {
  if (codes == bxml_codes::plain) {
    uint8_t plain = 0;
    const int next = tml_next_attr(ps, &plain);
    *code = plain;
    return next;
  }
  // get_extended_attr does not know the end mark and would return it as a code, so it is handled
  // first.
  if (ps->p < ps->limit && *ps->p == BXML_END) {
    ++ps->p;
    return BXML_ELEM_END;
  }
  const int extended = get_extended_attr(ps);
  if (extended < 0) return extended;
  *code = static_cast<uint16_t>(extended);
  ps->attr_last = *code;
  return 0;
}

}  // namespace

// A tag without attributes skips the loop but not the check for missing rows, so a required
// attribute is still reported. `others` decides whether an unlisted attribute is stepped over or
// is an error.
int bxml_read_attrs(tml_parser_state* ps, uint8_t tag, std::span<bxml_attr> rows, bxml_others others,
                    bxml_codes codes) {
  if (tml_has_attrs(tag)) {
    for (;;) {
      uint16_t code = 0;
      const int next = next_attr(ps, codes, &code);
      if (next < 0) return BXML_FAIL(next);
      if (next == BXML_ELEM_END) break;
      bxml_attr* row = bxml_row_of(rows, code);
      int rc = 0;
      if (row != nullptr) {
        rc = row->read(ps);
      } else {
        rc = others == bxml_others::skipped ? eat_attr(ps) : BXML_ERR_ATTR;
      }
      if (rc != 0) return BXML_FAIL(rc);
    }
  }
  // Runs once the list has ended, because attributes may come in any order; the first missing row
  // in table order is reported.
  for (const bxml_attr& row : rows) {
    if (row.missing()) return tml_missing(ps, row.code());
  }
  return 0;
}

// For lists of exactly one plain attribute followed by the end. An empty list returns
// BXML_ELEM_END, leaving it to the caller whether that is allowed.
int bxml_read_one_attr(tml_parser_state* ps, bxml_attr& row) {
  uint8_t code = 0;
  const int next = tml_next_attr(ps, &code);
  if (next < 0) return BXML_FAIL(next);
  if (next == BXML_ELEM_END) return BXML_ELEM_END;
  if (code != row.code()) return BXML_FAIL(BXML_ERR_ATTR);
  if (const int rc = row.read(ps); rc != 0) return BXML_FAIL(rc);
  if (const int rc = tml_expect_end(ps); rc != 0) return BXML_FAIL(rc);
  return 0;
}
