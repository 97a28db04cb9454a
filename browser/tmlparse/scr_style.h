// The pieces of style that body records share: block data (21 bytes), the
// packed text format (9 bytes) and the packed border (3 bytes), with their
// serializers and readers.
//
// Colours are one-byte palette indexes. On a monochrome screen the compiler
// keeps only white and transparent and writes every other colour as black;
// the writers below apply that rule unless `keep_colours` is set (colour
// depth above 1). A terminal with a true-colour screen has no wider field
// here either: its colours are written as the same one-byte values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "browser/tmlparse/scr_layout.h"

// A colour as written: itself when colours are kept or it is white or
// transparent, else black (the display's COLOR_* indexes).
uint8_t scr_color(uint8_t color, bool keep_colours);

// Margins and paddings in record order: margin top, right, bottom, left,
// then padding top, right, bottom, left (length codes; 0xFFFF not set).
inline constexpr std::size_t SCR_FRAME_COUNT = 8;

struct scr_block_data {
  uint8_t background = 0;
  uint16_t frame[SCR_FRAME_COUNT] = {};
  uint16_t width = 0xFFFF;
  uint16_t height = 0xFFFF;
};

// css_format_packed: byte 0 colour, byte 1 background; byte 2 font size in
// bits 5-7, italic bit 4, bold bit 3, family bits 0-2; byte 3 vertical
// alignment bits 3-4, text alignment bits 1-2, underline bit 0; byte 4 text
// indent; bytes 5-6 width, 7-8 height.
struct css_format_packed {
  uint8_t color = 0;
  uint8_t background = 0;
  uint8_t font_size = 0;    // 0 small, 1 medium, 2 large, 3 x-large
  bool italic = false;
  bool bold = false;
  uint8_t font_family = 0;  // 0 arial or helvetica, 1 times, 2 courier
  uint8_t valign = 0;       // 0 top, 1 bottom, 2 middle, 3 baseline
  uint8_t align = 0;        // 0 left, 1 right, 2 center
  bool underline = false;
  uint8_t indent = 0;
  uint16_t width = 0;
  uint16_t height = 0;
};

// css_border_packed: style (0 none, 1 dotted, 2 dashed, 3 solid, 4 double),
// width, colour.
struct css_border_packed {
  uint8_t style = 0;
  uint8_t width = 0;
  uint8_t color = 0;
};

// A widget's look: its format and border, and both again while in focus.
struct scr_styled_pair {
  css_format_packed format;
  css_border_packed border;
  css_format_packed format_focus;
  css_border_packed border_focus;
};

void scr_blockdata_write(std::span<uint8_t, css_blockdata_size> out, const scr_block_data& data,
                         bool keep_colours);
scr_block_data scr_blockdata_read(std::span<const uint8_t, css_blockdata_size> in);

void scr_format_write(std::span<uint8_t, css_format_size> out, const css_format_packed& fmt,
                      bool keep_colours);
css_format_packed scr_format_read(std::span<const uint8_t, css_format_size> in);

void scr_border_write(std::span<uint8_t, css_border_size> out, const css_border_packed& border,
                      bool keep_colours);
css_border_packed scr_border_read(std::span<const uint8_t, css_border_size> in);

// Format, border, format in focus, border in focus: 24 bytes.
void scr_styled_pair_write(std::span<uint8_t, SCR_STYLED_PAIR_SIZE> out, const scr_styled_pair& pair,
                           bool keep_colours);
scr_styled_pair scr_styled_pair_read(std::span<const uint8_t, SCR_STYLED_PAIR_SIZE> in);
