// The compilers of a screen's parts, shared by its files.
#pragma once

#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/scr_logic.h"

// The attributes of a variant or condition as compiled.
struct tml_variant_data {
  tml_valref lo, ro, uri, timeout;
  bool has_lo = false, has_ro = false, has_uri = false, has_timeout = false, has_key = false;
  uint8_t op = SCR_OP_EQUAL;
  bool op_given = false;
  uint32_t key = 0;
  const char* format = nullptr;
};
// With `p` on a `variant` (or `condition`) tag: reads and checks it, and
// gives the comparison to write. In a next-screen record the element must
// have no content; a condition's content is left for the caller.
int parse_variant(tml_parser_state* ps, bool variant_not_condition, tml_variant_data* v, scr_compare_src* cmp,
                  uint8_t* tag);

// The variable-settings, templates and log-record sections.
int parse_setvar_conditions(tml_parser_state* ps, int el);
int parse_strtemplate(tml_parser_state* ps);
int parse_logrec(tml_parser_state* ps);
// A getvar's name and format read (the getvar tag under `p`); `*has_format`
// tells whether the format was given.
int tml_read_getvar(tml_parser_state* ps, const char** name, tml_valref* format, bool* has_format);
// A getvar's name and format read and checked (the getvar tag under `p`).
int tml_parse_getvar(tml_parser_state* ps, const char** name, tml_valref* format, bool* has_format);
// A getvar's name and format (the getvar tag under `p`), written.
int parse_write_getvar(tml_parser_state* ps);

// The screen kinds: `code` the element under `p`; the screen type or a code.
int parse_screen_kind(tml_parser_state* ps, int code);

// The element code at `p` without moving (page switch included), or a code.
int tml_peek_elem(tml_parser_state* ps);
