/*
 * Steps through WBXML tags and attribute lists by way of the shared read position `ps->p`.
 * tml_next_attr leaves `p` on an attribute's start byte, and tml_attr_text or tml_attr_token then
 * steps over that byte and reads the value. tml_next_attr and tml_missing also record the
 * attribute in `attr_last`, so an error can name it.
 */
#include "browser/tmlparse/tml_attrs.h"

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_trace.h"
#include "varlib/varlib.h"

uint8_t tml_take_tag(tml_parser_state* ps) { return *ps->p++; }

int tml_next_attr(tml_parser_state* ps, uint8_t* attr) {
  if (ps->p >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  if (*ps->p == BXML_END) {
    ++ps->p;
    return BXML_ELEM_END;
  }
  *attr = *ps->p;
  ps->attr_last = *attr;
  return 0;
}

int tml_attr_text(tml_parser_state* ps, const char** text, std::size_t max) {
  ++ps->p;
  *text = nullptr;
  return parse_string(ps, text, max);
}

int tml_attr_token(tml_parser_state* ps, uint8_t* token) {
  ++ps->p;
  if (ps->p >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  const uint8_t b = *ps->p;
  // Value tokens have the top bit set, but so does BXML_OPAQUE, which starts inline data and must
  // not be taken for a token.
  if (b >= 0x80 && b != BXML_OPAQUE) {
    ++ps->p;
    *token = b;
    return 0;
  }
  // Not a token: step over the value all the same.
  --ps->p;
  // eat_attr starts from the attribute's start byte, hence the step back before it.
  if (const int rc = eat_attr(ps); rc != 0) return BXML_FAIL(rc);
  *token = 0;
  return 0;
}

int tml_expect_end(tml_parser_state* ps) {
  if (ps->p >= ps->limit) return BXML_FAIL(BXML_ERR_UNEXPECTED_END);
  if (*ps->p != BXML_END) return BXML_FAIL(BXML_ERR_ELEMENT_NOT_CLOSED);
  ++ps->p;
  return 0;
}

int tml_missing(tml_parser_state* ps, uint16_t attr) {
  ps->attr_last = attr;
  return BXML_FAIL(BXML_ERR_ATTR_MISSING);
}

int tml_var_type(tml_parser_state* ps, const char* name, int* type) {
  if (name == nullptr || VarlibExists(ps->scope, name, 0) != 1) return BXML_FAIL(BXML_ERR_VAR_NOT_FOUND);
  const tml_variable_type t = VarlibGetType(ps->scope, name);
  if (!tml_type_valid(t)) return BXML_FAIL(BXML_ERR_VAR_NOT_FOUND);
  *type = t;
  return 0;
}
