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

// Entry `index` of a name table of `count` entries, or nullptr.
inline const char* bxml_table_entry(const char* const* table, int32_t count, unsigned index) {
  if (table == nullptr || index >= static_cast<uint32_t>(count < 0 ? 0 : count)) return nullptr;
  return table[index];
}

// The entries of `dict` by code, or nullptr when the table has none. Element
// and attribute codes are taken on 16 bits as get_element_name does: codes
// below 5 wrap to huge indexes and find nothing. Inline, since the reader
// looks a value token up for each one it reads.
inline const char* bxml_element_entry(const bxml_dictionary& dict, unsigned code) {
  return bxml_table_entry(dict.element2name, dict.element_count, static_cast<uint16_t>(code - BXML_FIRST_CODE));
}
inline const char* bxml_attr_entry(const bxml_dictionary& dict, unsigned code) {
  return bxml_table_entry(dict.attr2name, dict.attr_count, static_cast<uint16_t>(code - BXML_FIRST_CODE));
}
inline const char* bxml_value_entry(const bxml_dictionary& dict, unsigned token) {
  if (token < BXML_FIRST_VALUE_TOKEN) return nullptr;
  return bxml_table_entry(dict.attrvalue2str, dict.attrvalue_count, token - BXML_FIRST_VALUE_TOKEN);
}
