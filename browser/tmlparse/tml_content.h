// The display-content compiler's parts: blocks, inline text, anchors,
// images, inputs, bad data, tables and log views. Each takes the parent's
// computed style and writes body records (scr_body.h, scr_table.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/css_style.h"

// Blocks up to the enclosing element's END, which is stepped over.
int content_block_seq(tml_parser_state* ps, const css_style& parent);
// Inline items up to the enclosing element's END, which is stepped over.
int content_inline_seq(tml_parser_state* ps, const css_style& parent);
// One block element (the tag at `p`, `code` its element) styled as `el`.
int content_block_element(tml_parser_state* ps, const css_style& parent, int code, const char* el);
// One inline element (`code` at `p`).
int content_inline_item(tml_parser_state* ps, const css_style& parent, int code);
// A text run (STR_I at `p`) in the style's packed format.
int content_text(tml_parser_state* ps, const css_style& style);
// Inline elements; `code` is the element at `p`.
int content_anchor(tml_parser_state* ps, const css_style& parent);
int content_image(tml_parser_state* ps, const css_style& parent);
int content_getvar(tml_parser_state* ps, const css_style& style);
int content_input(tml_parser_state* ps, const css_style& parent, int code);
int content_baddata(tml_parser_state* ps, const css_style& parent);
int content_table(tml_parser_state* ps, const css_style& parent);
int content_logview(tml_parser_state* ps);

// Reads an attribute list holding only `class` and `id` (at most 32
// characters each, once each); any other attribute gives -32309, a second
// `class` or `id` -32300.
int content_class_id(tml_parser_state* ps, uint8_t tag, const char** cls, const char** id);
// The parent's style with the sheets applied for `el`.
css_style content_style(tml_parser_state* ps, const css_style& parent, const char* el, const char* cls,
                        const char* id);
// Whether colours are kept on the screen being compiled.
bool content_keep_colours(tml_parser_state* ps);
