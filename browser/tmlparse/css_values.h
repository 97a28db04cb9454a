// The properties a style sheet may declare and the readers of their values.
#pragma once

#include <span>
#include <string_view>

#include "browser/tmlparse/css_style.h"

// How a property's value is written.
enum class css_value_kind : uint8_t {
  length,     // "auto", a number, a number with "%" or "px"
  frame,      // margin or padding: one to four lengths separated by white space
  indent,     // a number or a percentage from 0 to 100
  colour,     // "#" and six hexadecimal digits
  keyword,    // one of the property's keywords
  image,      // url("address")
};

struct css_keyword {
  std::string_view name;
  uint8_t code;
};

struct css_property_entry {
  std::string_view name;
  css_property_type code;
  css_value_kind kind;
  std::span<const css_keyword> keywords;  // for css_value_kind::keyword
};

// The property of that name; null when there is none.
const css_property_entry* css_find_property(std::string_view name);

// Reads `value` (no surrounding white space) for `prop` into `desc`, setting
// the mask bits of what it gives; false, with `desc` unchanged, when the
// value is not usable. A colour is kept as it is on a true-colour screen,
// else as its palette index.
bool css_read_value(const css_property_entry& prop, std::string_view value, css_style_desc* desc);
