// Reading an element's attribute list against a table of the attributes the
// element admits, one row per attribute: its code, how its value is read
// (text, value reference, value token, number, length, a record's field, or
// stepped over), where the value goes and whether the element needs it. The reader does
// the rest alike for every element: an attribute with no row gives -32309,
// a value outside the row's choices or range -32308, a repeat the row
// refuses -32300, and a needed attribute that never came -32310 (the first
// missing in row order, with `attr_last` set to it).
//
// A row holds an attribute code only, so documents of any dictionary can be
// read this way; a family whose attribute lists may switch the code page for
// one attribute (00, page, code) reads its lists with extended codes. A failure leaves `p` where the value's reader stopped: on
// the attribute's start byte when the attribute itself is refused (no row, a
// repeat, a value of the wrong form), past the value when its value is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/tml_valref.h"

// What a value token or a text stands for, in a row's choices.
struct bxml_token_choice {
  uint8_t token;
  int value;
};
struct bxml_word_choice {
  const char* word;
  int value;
};

// A decimal number as a record field keeps it: `bytes` bytes little-endian,
// within [min, max]. Only digits are read, after one '-' when signed; an
// empty text is 0 when `empty_is_zero`.
struct bxml_int_form {
  uint8_t bytes;
  bool is_signed;
  int64_t min;
  int64_t max;
  bool empty_is_zero = false;
};

// The value of a decimal text by those rules (range aside); nullopt when the
// text is no such number or leaves 64 bits.
std::optional<int64_t> bxml_decimal(std::string_view text, bool is_signed, bool empty_is_zero);

// One row of an element's table. Built by the factories below, and shaped by
// the modifiers, which apply to the row being built:
//   bxml_attr::text(attr_name, &name).required()
class bxml_attr {
 public:
  // A check run on a value once it is read: 0, or the code to fail with.
  using text_check = std::function<int(tml_parser_state*, const char*)>;
  using ref_check = std::function<int(tml_parser_state*, const tml_valref&)>;

  // The text (at most `max` characters, 0 for any), with the characters the
  // fonts show differently mapped in the document; a null `out` drops it.
  static bxml_attr text(uint16_t code, const char** out = nullptr, std::size_t max = 0);
  // A value reference: a variable, script, expression, string or opaque.
  static bxml_attr valref(uint16_t code, tml_valref* out);
  // An opaque value, or a string constant taken as written.
  static bxml_attr constant(uint16_t code, tml_valref* out);
  // An unsigned decimal number within [min, max].
  static bxml_attr number(uint16_t code, uint32_t* out, uint32_t min = 0, uint32_t max = UINT32_MAX);
  // A length code of the forms `pattern` allows (BXML_LEN_*).
  static bxml_attr length(uint16_t code, uint16_t* out, int pattern);
  // A decimal number into a record field of the form's size (see
  // bxml_int_form); anything else, or a number out of range, -32308.
  static bxml_attr integer(uint16_t code, void* out, bxml_int_form form);
  // A text into a record field of `size` + 1 bytes: cut to `size`
  // characters, then a 0 byte.
  static bxml_attr field(uint16_t code, char* out, std::size_t size);
  // A value token among `choices`, its value stored in `out` (or dropped).
  template <typename T>
  static bxml_attr token(uint16_t code, T* out, std::span<const bxml_token_choice> choices) {
    return chosen(code, kind::token, out, choices);
  }
  static bxml_attr token(uint16_t code, std::span<const bxml_token_choice> choices);
  // A text among `choices`, its value stored in `out` (or dropped).
  template <typename T>
  static bxml_attr word(uint16_t code, T* out, std::span<const bxml_word_choice> choices) {
    return chosen(code, kind::word, out, choices);
  }
  static bxml_attr word(uint16_t code, std::span<const bxml_word_choice> choices);
  // Admitted and stepped over, whatever it holds.
  static bxml_attr skip(uint16_t code);
  // Admitted and stepped over; it must be an inline string (-32301 else).
  static bxml_attr skip_string(uint16_t code);

  // The element needs it.
  bxml_attr&& required() && { return with(&bxml_attr::required_); }
  // A second one is refused (-32300).
  bxml_attr&& once() && { return with(&bxml_attr::once_); }
  // Whether it was given, told through `*given`; true on entry counts as
  // given already (for `once`).
  bxml_attr&& given(bool* given) &&;
  // Texts: only an inline string is admitted, not a dictionary text (-32308).
  bxml_attr&& inline_only() && { return with(&bxml_attr::inline_only_); }
  // Texts: read as they lie in the buffer, which is left unchanged.
  bxml_attr&& unmapped() && { return with(&bxml_attr::unmapped_); }
  // Tokens: one outside the choices is admitted and leaves `out` alone.
  bxml_attr&& lenient() && { return with(&bxml_attr::lenient_); }
  // Numbers: a value that is no number is a bad value (-32308, not -32303).
  bxml_attr&& not_a_number_is_bad() && { return with(&bxml_attr::not_a_number_is_bad_); }
  // A check of the value read (texts, value references).
  bxml_attr&& check(text_check fn) &&;
  bxml_attr&& check(ref_check fn) &&;

  uint16_t code() const { return code_; }
  // Required and not given.
  bool missing() const { return required_ && !is_given(); }
  // Reads the value, `p` on the attribute's start byte.
  int read(tml_parser_state* ps);

 private:
  enum class kind : uint8_t { skip, skip_string, text, valref, constant, token, word, number, length, integer, field };

  bxml_attr(uint16_t code, kind k, void* target) : code_(code), kind_(k), target_(target) {}
  // A row of `choices` whose value is stored into `out` as a T.
  template <typename T, typename Choice>
  static bxml_attr chosen(uint16_t code, kind k, T* out, std::span<const Choice> choices) {
    bxml_attr row(code, k, out);
    row.store_ = [](void* to, int value) { *static_cast<T*>(to) = static_cast<T>(value); };
    row.take(choices);
    return row;
  }
  void take(std::span<const bxml_token_choice> choices) { tokens_ = choices; }
  void take(std::span<const bxml_word_choice> choices) { words_ = choices; }
  bxml_attr&& with(bool bxml_attr::*flag) {
    this->*flag = true;
    return std::move(*this);
  }
  int read_text(tml_parser_state* ps);
  int read_token(tml_parser_state* ps);
  int read_integer(tml_parser_state* ps);
  int read_field(tml_parser_state* ps);
  bool is_given() const { return given_ != nullptr ? *given_ : seen_; }
  void set_given() { *(given_ != nullptr ? given_ : &seen_) = true; }

  uint16_t code_;
  kind kind_;
  void* target_;                         // typed by the kind; null: dropped
  void (*store_)(void*, int) = nullptr;  // a choice's value into the target
  std::span<const bxml_token_choice> tokens_;
  std::span<const bxml_word_choice> words_;
  std::size_t max_length_ = 0;
  uint32_t min_ = 0, max_ = UINT32_MAX;
  int pattern_ = 0;
  bxml_int_form int_form_{};
  text_check text_check_;
  ref_check ref_check_;
  bool* given_ = nullptr;
  bool seen_ = false;
  bool required_ = false, once_ = false, inline_only_ = false, unmapped_ = false, lenient_ = false,
       not_a_number_is_bad_ = false;
};

// What becomes of an attribute that has no row.
enum class bxml_others : uint8_t { refused, skipped };

// How an attribute's code is written: one byte, or (extended) also 00, a
// page and a code, which names page x 256 + code for that attribute alone.
enum class bxml_codes : uint8_t { plain, extended };

// With `p` on an attribute's start, its extended code; `p` is left on the
// code's last byte, the one a value's reader steps over. -32304 when the
// document ends inside the page switch.
int get_extended_attr(tml_parser_state* ps);

// The row of `code`, or null.
bxml_attr* bxml_row_of(std::span<bxml_attr> rows, uint16_t code);

// Reads the attribute list of an element whose tag is `tag` (none when the
// tag says so) by `rows`, then checks that every required row was given.
// An attribute with no row is refused (-32309) or stepped over.
int bxml_read_attrs(tml_parser_state* ps, uint8_t tag, std::span<bxml_attr> rows,
                    bxml_others others = bxml_others::refused, bxml_codes codes = bxml_codes::plain);

// Reads a list that must hold exactly the attribute of `row` (any other
// gives -32309, a second attribute -32305): 0, or BXML_ELEM_END when the
// list is empty (the END is stepped over), or a code.
int bxml_read_one_attr(tml_parser_state* ps, bxml_attr& row);
