/*
 * Translates between the names and numbers of the XML text and WBXML codes, and holds the small
 * number formats both directions share. Lookups from name to code try the numeric form first, then
 * the dictionary table, then, for elements, the extra names. Lookups from code to name prefer a
 * readable name and fall back to the numeric form, which the first kind can read. The two kinds
 * must change together, or dumped text no longer encodes to the same codes. Everything works on
 * constant tables and keeps no state.
 */
#include "tools/tmlc/tmlc_vocabulary.h"

#include <cstdio>
#include <cstring>

#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/tmlparse/iml_dictionary.h"
#include "browser/tmlparse/tml_dictionary.h"

namespace tmlc {

namespace {

// TML elements known to the compiler only by their enumerators.
constexpr NamedCode kTmlExtraElements[] = {
    {element_strtemplate, "strtemplate"},
    {element_submit_log, "submit_log"},
    {element_trans_new, "trans_new"},
    {element_trans_submit, "trans_submit"},
    {element_trans_confirm, "trans_confirm"},
    {element_trans_rec, "trans_rec"},
    {element_call, "call"},
    {element_interface, "interface"},
    {element_retval, "retval"},
    {element_condition, "condition"},
    {element_param, "param"},
    {element_arg, "arg"},
};

// Names are matched within one row only. The cfgm row adds the prefixes to strip and allows
// attribute codes above 0xFF.
constexpr Vocabulary kVocabularies[] = {
    {"tml", &tml_dictionary, kTmlExtraElements},
    {"iml", &iml_dictionary, {}},
    {"cfgm", &cfgm_dictionary, {}, "cfgm_element_", "cfgm_attribute_", true},
};

// Table entries named "unknown" are placeholders that no name should reach.
bool usable(const char* name) {
  // Table entries may be null, so that test must come before strcmp.
  return name != nullptr && std::strcmp(name, "unknown") != 0;
}

// A dictionary name as the text writes it: without the vocabulary's prefix.
std::string_view shown(const char* name, const char* prefix) {
  // The result points into the dictionary's own string; a name lacking the prefix is shown whole.
  const std::string_view text(name);
  return text.starts_with(prefix) ? text.substr(std::strlen(prefix)) : text;
}

// Accepts plain ASCII names only. A dictionary name that fails is dumped in another form, since
// XML could not carry it.
bool is_xml_name(std::string_view name) {
  if (name.empty()) return false;
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(name.front())) return false;
  for (const char c : name) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
  }
  return true;
}

// Splits "<prefix><number>[.<k>]"; the number must follow the prefix.
std::optional<uint32_t> numeric_name(std::string_view name, std::string_view prefix, bool occurrence,
                                     uint32_t max) {
  // With `occurrence`, "_a68.2" gives 68: the part after the dot must be a number up to 0xFFFF and
  // is then dropped. No result means only that the name is not of this form, so callers go on to
  // the tables.
  if (!name.starts_with(prefix)) return std::nullopt;
  std::string_view rest = name.substr(prefix.size());
  if (occurrence) {
    if (const std::size_t dot = rest.find('.'); dot != std::string_view::npos) {
      if (!parse_number(rest.substr(dot + 1), 0xFFFF)) return std::nullopt;
      rest = rest.substr(0, dot);
    }
  }
  return parse_number(rest, max);
}

// The 0x is needed, as parse_number would otherwise read the digits as decimal.
std::string hex_code(uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", code);
  return text;
}

}  // namespace

// The pointer is to a static table and stays valid for the whole run; an unknown id gives null.
const Vocabulary* find_vocabulary(std::string_view id) {
  for (const Vocabulary& v : kVocabularies) {
    if (id == v.id) return &v;
  }
  return nullptr;
}

std::optional<uint16_t> element_code(const Vocabulary& v, std::string_view name) {
  if (const auto code = numeric_name(name, "_e", false, 0xFFFF)) {
    // The low byte has six bits for the code, as the upper two are the tag's attribute and content
    // flags. 0x105 passes with 05, while 0x45 is refused.
    if ((*code & 0xFF) > 0x3F) return std::nullopt;
    return static_cast<uint16_t>(*code);
  }
  // A table index is the code less BXML_FIRST_CODE; where names repeat, the first entry wins.
  for (int32_t i = 0; i < v.dict->element_count; ++i) {
    if (usable(v.dict->element2name[i]) && name == shown(v.dict->element2name[i], v.element_prefix)) {
      return static_cast<uint16_t>(i + BXML_FIRST_CODE);
    }
  }
  for (const NamedCode& extra : v.extra_elements) {
    if (name == extra.name) return extra.code;
  }
  return std::nullopt;
}

// Falls from the dictionary to the extra names to the number, so each code gets some name: 0x105
// without one becomes _e0x105.
std::string element_name(const Vocabulary& v, uint16_t code) {
  if (const char* name = bxml_element_entry(*v.dict, code); usable(name)) {
    const std::string_view text = shown(name, v.element_prefix);
    if (is_xml_name(text)) return std::string(text);
  }
  for (const NamedCode& extra : v.extra_elements) {
    if (extra.code == code) return extra.name;
  }
  return "_e" + hex_code(code);
}

std::optional<uint16_t> attr_code(const Vocabulary& v, std::string_view name) {
  if (const auto code = numeric_name(name, "_a", true, v.extended_attrs ? 0xFFFF : 0xFF)) {
    // In an attribute list 01 would be read as END and close it, and with extended attributes 00
    // would be read as a page switch.
    if (*code == 0x01 || (v.extended_attrs && *code == 0x00)) return std::nullopt;
    return static_cast<uint16_t>(*code);
  }
  for (int32_t i = 0; i < v.dict->attr_count; ++i) {
    if (usable(v.dict->attr2name[i]) && name == shown(v.dict->attr2name[i], v.attr_prefix)) {
      return static_cast<uint16_t>(i + BXML_FIRST_CODE);
    }
  }
  return std::nullopt;
}

// `occurrence` counts from 1 within one attribute list. XML forbids repeating an attribute name,
// so from the second on even a named code is written by number: code 68 becomes _a68.2. Codes
// above 0xFF are in hexadecimal so that the page can be seen, as in _a0x112.
std::string attr_name(const Vocabulary& v, uint16_t code, int occurrence) {
  const char* name = bxml_attr_entry(*v.dict, code);
  if (occurrence == 1 && usable(name) && is_xml_name(shown(name, v.attr_prefix)))
    return std::string(shown(name, v.attr_prefix));
  std::string numeric = "_a" + (code > 0xFF ? hex_code(code) : std::to_string(code));
  if (occurrence > 1) numeric.append(".").append(std::to_string(occurrence));
  return numeric;
}

std::optional<uint8_t> value_token(const Vocabulary& v, std::string_view text) {
  // The bound keeps the token within one byte: value tokens start at 0x80, so index 0x7F gives
  // 0xFF.
  for (int32_t i = 0; i < v.dict->attrvalue_count && i < 0x80; ++i) {
    if (text == v.dict->attrvalue2str[i]) return static_cast<uint8_t>(i + BXML_FIRST_VALUE_TOKEN);
  }
  return std::nullopt;
}

// Takes digits only, with no sign or blanks; "0x" alone is refused. "0xB7" gives 11 * 16 + 7 =
// 183.
std::optional<uint32_t> parse_number(std::string_view text, uint32_t max) {
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
    if (value > max) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

std::optional<std::vector<uint8_t>> parse_hex(std::string_view text) {
  std::vector<uint8_t> bytes;
  // The first digit of a pair while it waits for the second, or -1 between pairs. "0301" and "03
  // 01" give the same two bytes; "03 0 1" and "030" are refused.
  int high = -1;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (high >= 0) return std::nullopt;  // a blank splits a byte
      continue;
    }
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  if (high >= 0) return std::nullopt;
  return bytes;
}

std::string format_hex(std::span<const uint8_t> bytes) {
  std::string text;
  // Room for a blank, two digits and the closing zero.
  char pair[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : " %02X", bytes[i]);
    text += pair;
  }
  return text;
}

// Seven bits to a byte, highest group first, with the top bit set on all but the last. 300 is 2 *
// 128 + 44, so the groups are collected as 2C, 02 and written as 82 2C. Five groups hold 32 bits,
// and the do loop makes zero come out as one byte 00.
std::vector<uint8_t> encode_uintvar(uint32_t value) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  std::vector<uint8_t> out;
  while (n > 0) {
    --n;
    out.push_back(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
  }
  return out;
}

}  // namespace tmlc
