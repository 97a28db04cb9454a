/*
 * Copies computed style fields into the packed pieces that records carry. css_copy_look combines
 * the format and border copies for the normal and the focused state.
 */
#include "browser/tmlparse/scr_css_copy.h"

#include <algorithm>

// The copy of the margins below has no bounds check, so both frame counts must agree.
static_assert(CSS_FRAME_COUNT == static_cast<int>(SCR_FRAME_COUNT));

scr_block_data css_copy_blockdata(const css_style& style) {
  scr_block_data data;
  data.background = style.style.bgcolor;
  std::copy(std::begin(style.margins), std::end(style.margins), std::begin(data.frame));
  data.width = style.style.width;
  data.height = style.style.height;
  return data;
}

scr_dimensions css_copy_dimensions(const css_style& style) {
  return {style.style.width, style.style.height};
}

css_format_packed css_copy_format(const css_format& format) {
  css_format_packed packed;
  packed.color = format.color;
  packed.background = format.bgcolor;
  packed.font_size = format.font_size;
  packed.italic = format.font_style != 0;
  // Only zero or not zero is kept; the degree of weight is lost.
  packed.bold = format.font_weight != 0;
  packed.font_family = format.font_family;
  packed.valign = format.vertical_align;
  packed.align = format.text_align;
  packed.underline = format.underline != 0;
  packed.indent = format.text_indent;
  packed.width = format.width;
  packed.height = format.height;
  return packed;
}

css_border_packed css_copy_border(const css_border_format& border) {
  // Clamped before the cast: a width of 300 gives 255, where the cast alone would give 44.
  return {border.style, static_cast<uint8_t>(std::min<uint16_t>(border.width, 255)), border.color};
}

scr_styled_pair css_copy_look(const css_style& style) {
  return {css_copy_format(style.style), css_copy_border(style.border), css_copy_format(style.style_infocus),
          css_copy_border(style.border_infocus)};
}
