// The reader's process-wide state (active dictionary and code page), the
// name look-ups and parser_init.
#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "utils/common/module_state.h"

namespace {

// Only one document is read at a time, so both live here rather than in the
// parser state; bxml_reset puts them back for tests.
struct bxml_module {
  const bxml_dictionary* dict = &tml_dictionary;
  uint8_t code_page = 0;
};

bxml_module bxml_glob;

const zuk::StateReset reset_bxml{"bxml_reader", [] { bxml_reset(); }};

const char* entry(const char* const* table, int32_t count, unsigned index) {
  if (table == nullptr || index >= static_cast<uint32_t>(count < 0 ? 0 : count)) return nullptr;
  return table[index];
}

}  // namespace

const char* bxml_element_entry(const bxml_dictionary& dict, unsigned code) {
  // Computed on 16 bits: codes below 5 wrap to huge indexes and find nothing.
  const uint16_t index = static_cast<uint16_t>(code - BXML_FIRST_CODE);
  return entry(dict.element2name, dict.element_count, index);
}

const char* bxml_attr_entry(const bxml_dictionary& dict, unsigned code) {
  const uint16_t index = static_cast<uint16_t>(code - BXML_FIRST_CODE);
  return entry(dict.attr2name, dict.attr_count, index);
}

const char* bxml_value_entry(const bxml_dictionary& dict, unsigned token) {
  if (token < BXML_FIRST_VALUE_TOKEN) return nullptr;
  return entry(dict.attrvalue2str, dict.attrvalue_count, token - BXML_FIRST_VALUE_TOKEN);
}

void set_dictionary(const bxml_dictionary* dict) {
  bxml_glob.dict = dict != nullptr ? dict : &tml_dictionary;
}

const bxml_dictionary* get_dictionary() {
  return bxml_glob.dict;
}

const char* get_element_name(uint16_t code) {
  const char* name = bxml_element_entry(*bxml_glob.dict, code);
  return name != nullptr ? name : "unknown";
}

const char* get_attribute_name(uint16_t code) {
  const char* name = bxml_attr_entry(*bxml_glob.dict, code);
  return name != nullptr ? name : "unknown";
}

void parse_set_codepage(uint8_t val) {
  bxml_glob.code_page = val;
}

uint8_t parse_get_codepage() {
  return bxml_glob.code_page;
}

void bxml_reset() {
  bxml_glob = bxml_module{};
}

void parser_init(tml_parser_state* ps, uint8_t* data, std::size_t len, const char* uri) {
  ps->content = data;
  ps->p = data;
  ps->iter_marker = data;
  ps->limit = data != nullptr ? data + len : nullptr;
  if (url_base(ps->base_url, uri != nullptr ? uri : "") != 0) ps->base_url[0] = '\0';
  ps->buf_start = nullptr;
  ps->buf = nullptr;
  ps->buf_limit = nullptr;
  ps->scope = nullptr;
  ps->attrs = nullptr;
  ps->elem_off = 0;
  ps->elem_last = 65535;
  ps->attr_last = 65535;
  bxml_glob.code_page = 0;
}
