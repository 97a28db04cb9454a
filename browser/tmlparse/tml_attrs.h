// Small steps that every part of the TML compiler takes: tags, attribute
// lists, values and ENDs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/tml_compile.h"

// With get_elem's answer just read: steps over the tag byte and tells it.
uint8_t tml_take_tag(tml_parser_state* ps);
inline bool tml_has_attrs(uint8_t tag) { return (tag & BXML_TAG_ATTRS) != 0; }
inline bool tml_has_content(uint8_t tag) { return (tag & BXML_TAG_CONTENT) != 0; }

// The next attribute of a list: 0 with `*attr` set (`p` still on it), or
// BXML_ELEM_END after stepping over the list's END. Element lists are read
// by their tables (bxml_attr_table.h), which call this.
int tml_next_attr(tml_parser_state* ps, uint8_t* attr);
// Steps over the attribute start byte and reads its value's text (at most
// `max` characters, 0 for any).
int tml_attr_text(tml_parser_state* ps, const char** text, std::size_t max);
// The value token byte of the attribute under `p` (stepped over): 0 when
// the value is no token.
int tml_attr_token(tml_parser_state* ps, uint8_t* token);
// An END must follow (else -32305); it is stepped over.
int tml_expect_end(tml_parser_state* ps);
// Sets the last attribute and returns -32310: a required one is missing.
int tml_missing(tml_parser_state* ps, uint16_t attr);

// The compiler's state bound to the parser.
inline tml_private* tml_priv(tml_parser_state* ps) { return ps->attrs; }

// The variable's type, or -32313 when it has none.
int tml_var_type(tml_parser_state* ps, const char* name, int* type);
