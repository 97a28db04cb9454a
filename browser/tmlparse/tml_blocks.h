// Display content compiled as blocks, and bad-data records. Until the
// display compiler exists these step over the content and write nothing.
#pragma once

#include "browser/tmlparse/bxml_reader.h"

// With `p` on the first child of an element's content: compiles the children
// up to (not over) the element's END as blocks styled as `el`.
int parse_blocks(tml_parser_state* ps, const char* el, const char* cls, const char* id);
// With `p` on a `baddata` tag.
int parse_baddata(tml_parser_state* ps);
