// The document's head and declarations; each with `p` on its element's tag.
#pragma once

#include "browser/tmlparse/bxml_reader.h"

int parse_head(tml_parser_state* ps);
int parse_vardcl(tml_parser_state* ps);
int parse_logdcl(tml_parser_state* ps);
int parse_interface(tml_parser_state* ps);
// A next-screen record (`next`, `error`, `econn`) with `p` on its tag.
int parse_next_screen(tml_parser_state* ps);
