#include "browser/tmlparse/tml_blocks.h"

#include "browser/tmlparse/bxml_trace.h"

int parse_blocks(tml_parser_state* ps, const char*, const char*, const char*) {
  for (;;) {
    const int code = get_elem(ps);
    if (code < 0) return BXML_FAIL(code);
    if (code == BXML_ELEM_END) return 0;
    if (const int rc = eat_elem(ps); rc != 0) return BXML_FAIL(rc);
  }
}

int parse_baddata(tml_parser_state* ps) {
  if (const int rc = eat_elem(ps); rc != 0) return BXML_FAIL(rc);
  return 0;
}
