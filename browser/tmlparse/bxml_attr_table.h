// Reading an element's attribute list against a table of the attributes the
// element admits, one row per attribute: its code, how its value is read
// (text, value reference, value token, number, length, or stepped over),
// where the value goes and whether the element needs it. The reader does
// the rest alike for every element: an attribute with no row gives -32309,
// a value outside the row's choices or range -32308, a repeat the row
// refuses -32300, and a needed attribute that never came -32310 (the first
// missing in row order, with `attr_last` set to it).
//
// A row holds an attribute code only, so documents of any dictionary can be
// read this way. A failure leaves `p` where the value's reader stopped: on
// the attribute's start byte when the attribute itself is refused (no row, a
// repeat, a value of the wrong form), past the value when its value is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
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
  static bxml_attr text(uint8_t code, const char** out = nullptr, std::size_t max = 0);
  // A value reference: a variable, script, expression, string or opaque.
  static bxml_attr valref(uint8_t code, tml_valref* out);
  // An opaque value, or a string constant taken as written.
  static bxml_attr constant(uint8_t code, tml_valref* out);
  // An unsigned decimal number within [min, max].
  static bxml_attr number(uint8_t code, uint32_t* out, uint32_t min = 0, uint32_t max = UINT32_MAX);
  // A length code of the forms `pattern` allows (BXML_LEN_*).
  static bxml_attr length(uint8_t code, uint16_t* out, int pattern);
  // A value token among `choices`, its value stored in `out` (or dropped).
  template <typename T>
  static bxml_attr token(uint8_t code, T* out, std::span<const bxml_token_choice> choices) {
    return chosen(code, kind::token, out, choices);
  }
  static bxml_attr token(uint8_t code, std::span<const bxml_token_choice> choices);
  // A text among `choices`, its value stored in `out` (or dropped).
  template <typename T>
  static bxml_attr word(uint8_t code, T* out, std::span<const bxml_word_choice> choices) {
    return chosen(code, kind::word, out, choices);
  }
  static bxml_attr word(uint8_t code, std::span<const bxml_word_choice> choices);
  // Admitted and stepped over, whatever it holds.
  static bxml_attr skip(uint8_t code);
  // Admitted and stepped over; it must be an inline string (-32301 else).
  static bxml_attr skip_string(uint8_t code);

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

  uint8_t code() const { return code_; }
  // Required and not given.
  bool missing() const { return required_ && !is_given(); }
  // Reads the value, `p` on the attribute's start byte.
  int read(tml_parser_state* ps);

 private:
  enum class kind : uint8_t { skip, skip_string, text, valref, constant, token, word, number, length };

  bxml_attr(uint8_t code, kind k, void* target) : code_(code), kind_(k), target_(target) {}
  // A row of `choices` whose value is stored into `out` as a T.
  template <typename T, typename Choice>
  static bxml_attr chosen(uint8_t code, kind k, T* out, std::span<const Choice> choices) {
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
  bool is_given() const { return given_ != nullptr ? *given_ : seen_; }
  void set_given() { *(given_ != nullptr ? given_ : &seen_) = true; }

  uint8_t code_;
  kind kind_;
  void* target_;                         // typed by the kind; null: dropped
  void (*store_)(void*, int) = nullptr;  // a choice's value into the target
  std::span<const bxml_token_choice> tokens_;
  std::span<const bxml_word_choice> words_;
  std::size_t max_length_ = 0;
  uint32_t min_ = 0, max_ = UINT32_MAX;
  int pattern_ = 0;
  text_check text_check_;
  ref_check ref_check_;
  bool* given_ = nullptr;
  bool seen_ = false;
  bool required_ = false, once_ = false, inline_only_ = false, unmapped_ = false, lenient_ = false,
       not_a_number_is_bad_ = false;
};

// What becomes of an attribute that has no row.
enum class bxml_others : uint8_t { refused, skipped };

// Reads the attribute list of an element whose tag is `tag` (none when the
// tag says so) by `rows`, then checks that every required row was given.
// An attribute with no row is refused (-32309) or stepped over.
int bxml_read_attrs(tml_parser_state* ps, uint8_t tag, std::span<bxml_attr> rows,
                    bxml_others others = bxml_others::refused);

// Reads a list that must hold exactly the attribute of `row` (any other
// gives -32309, a second attribute -32305): 0, or BXML_ELEM_END when the
// list is empty (the END is stepped over), or a code.
int bxml_read_one_attr(tml_parser_state* ps, bxml_attr& row);
