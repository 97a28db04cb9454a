// A WBXML vocabulary: the names of element codes, attribute codes and
// attribute-value tokens of one document family.
#pragma once

#include <cstdint>
#include <span>

// Element code c is element2name[c - 5], attribute code a is
// attr2name[a - 5], value token t (0x80 or above) is attrvalue2str[t - 0x80].
struct bxml_dictionary {
  const char* const* element2name;
  const char* const* attrvalue2str;
  const char* const* attr2name;
  int32_t element_count;
  int32_t attrvalue_count;
  int32_t attr_count;
};

// First element and attribute code, and first attribute-value token.
inline constexpr unsigned BXML_FIRST_CODE = 5;
inline constexpr unsigned BXML_FIRST_VALUE_TOKEN = 0x80;

// Builds a dictionary over three name tables (each may be empty).
constexpr bxml_dictionary bxml_make_dictionary(std::span<const char* const> elements,
                                               std::span<const char* const> values,
                                               std::span<const char* const> attrs) {
  return {elements.data(),
          values.data(),
          attrs.data(),
          static_cast<int32_t>(elements.size()),
          static_cast<int32_t>(values.size()),
          static_cast<int32_t>(attrs.size())};
}

// The entries of `dict` by code, or nullptr when the table has none. Element
// and attribute codes are taken on 16 bits as get_element_name does.
const char* bxml_element_entry(const bxml_dictionary& dict, unsigned code);
const char* bxml_attr_entry(const bxml_dictionary& dict, unsigned code);
const char* bxml_value_entry(const bxml_dictionary& dict, unsigned token);
