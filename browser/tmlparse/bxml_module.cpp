// The reader's process-wide state (active dictionary and code page), the
// name look-ups and parser_init.
#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "utils/common/module_state.h"

// Only one document is read at a time, so the active dictionary and code
// page live here rather than in the parser state; bxml_reset puts them back
// for tests.
constinit bxml_module bxml_glob{&tml_dictionary, 0};

namespace {

const zuk::StateReset reset_bxml{"bxml_reader", [] { bxml_reset(); }};

}  // namespace

void set_dictionary(const bxml_dictionary* dict) {
  bxml_glob.dict = dict != nullptr ? dict : &tml_dictionary;
}

const char* get_element_name(uint16_t code) {
  const char* name = bxml_element_entry(*bxml_glob.dict, code);
  return name != nullptr ? name : "unknown";
}

const char* get_attribute_name(uint16_t code) {
  const char* name = bxml_attr_entry(*bxml_glob.dict, code);
  return name != nullptr ? name : "unknown";
}

void bxml_reset() {
  bxml_glob = bxml_module{&tml_dictionary, 0};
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
