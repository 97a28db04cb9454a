// From an element's computed style (css_style.h) to the style pieces that
// its records carry (scr_style.h). Colours are copied as they are; the
// monochrome rule is applied when the pieces are written.
#pragma once

#include <cstdint>

#include "browser/tmlparse/css_style.h"
#include "browser/tmlparse/scr_style.h"

// Background colour, margins and paddings, width and height.
scr_block_data css_copy_blockdata(const css_style& style);

struct scr_dimensions {
  uint16_t width = 0xFFFF;
  uint16_t height = 0xFFFF;
};
scr_dimensions css_copy_dimensions(const css_style& style);

// A colour as the records carry it (the monochrome rule of scr_style.h).
inline uint8_t css_copy_color(Color color, bool keep_colours) { return scr_color(color, keep_colours); }

css_format_packed css_copy_format(const css_format& format);
// The border's width is one byte in the records: wider borders are written 255.
css_border_packed css_copy_border(const css_border_format& border);
// Format and border, normal and in focus.
scr_styled_pair css_copy_look(const css_style& style);
