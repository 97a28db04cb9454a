// The names tmlc reads and writes for element codes, attribute codes and
// attribute-value tokens: the reader's dictionaries (without the prefix a
// dictionary's names carry), the enumerator names of the TML elements that
// the dictionary leaves unnamed, and the numeric forms _e<code>,
// _a<code>[.<k>] and {tok:<token>} for everything else.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "browser/tmlparse/bxml_dictionary.h"

namespace tmlc {

struct NamedCode {
  uint16_t code;
  const char* name;
};

struct Vocabulary {
  const char* id;  // as given to --dict
  const bxml_dictionary* dict;
  std::span<const NamedCode> extra_elements;
  // What the dictionary's names begin with and the text leaves out.
  const char* element_prefix = "";
  const char* attr_prefix = "";
  // Attribute codes above 0xFF are written 00, page, code.
  bool extended_attrs = false;
};

// "tml", "iml" or "cfgm"; null for another name.
const Vocabulary* find_vocabulary(std::string_view id);

// Element code of a name; nullopt when the name means none.
std::optional<uint16_t> element_code(const Vocabulary& v, std::string_view name);
std::string element_name(const Vocabulary& v, uint16_t code);

// Attribute code of a name (any byte but END; with extended codes, up to
// 0xFFFF but 0, the page switch); nullopt for none.
std::optional<uint16_t> attr_code(const Vocabulary& v, std::string_view name);
// The name of the `occurrence`-th (1-based) attribute of this code in one list.
std::string attr_name(const Vocabulary& v, uint16_t code, int occurrence);

// The value token whose text this is (the first, should two share a text).
std::optional<uint8_t> value_token(const Vocabulary& v, std::string_view text);

// A decimal or 0x-prefixed hexadecimal number; nullopt when malformed or above max.
std::optional<uint32_t> parse_number(std::string_view text, uint32_t max);

// Hexadecimal bytes, pairs of digits with optional blanks between bytes.
std::optional<std::vector<uint8_t>> parse_hex(std::string_view text);
// Bytes as "03 61 00".
std::string format_hex(std::span<const uint8_t> bytes);

// The WBXML multi-byte unsigned integer of `value`, shortest form.
std::vector<uint8_t> encode_uintvar(uint32_t value);

}  // namespace tmlc
