/*
 * Converts block data, text formats and borders between structs and fixed-size little-endian byte
 * fields. Spans of fixed extent let the compiler check the sizes, so no function here can fail. A
 * styled pair is put together from the format and border functions. Colours are reduced only when
 * writing, so reading a field back gives the reduced colour and not the one first passed in.
 */
#include "browser/tmlparse/scr_style.h"

#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "utils/common/byte_order.h"

// Transparent must pass unchanged, because as black it would cover what lies beneath.
uint8_t scr_color(uint8_t color, bool keep_colours) {
  if (keep_colours || color == COLOR_WHITE || color == COLOR_TRANSP) return color;
  return COLOR_BLACK;
}

void scr_blockdata_write(std::span<uint8_t, css_blockdata_size> out, const scr_block_data& data,
                         bool keep_colours) {
  out[0] = scr_color(data.background, keep_colours);
  std::size_t at = 1;
  // The eight lengths fill bytes 1 to 16, which leaves at on 17 for the width; the height at 19
  // ends the 21 bytes.
  for (uint16_t length : data.frame) {
    zuk::le::write16(out, at, length);
    at += 2;
  }
  zuk::le::write16(out, at, data.width);
  zuk::le::write16(out, at + 2, data.height);
}

scr_block_data scr_blockdata_read(std::span<const uint8_t, css_blockdata_size> in) {
  scr_block_data data;
  data.background = in[0];
  std::size_t at = 1;
  // The reference matters: each length is stored straight into the frame.
  for (uint16_t& length : data.frame) {
    length = zuk::le::read16(in, at);
    at += 2;
  }
  data.width = zuk::le::read16(in, at);
  data.height = zuk::le::read16(in, at + 2);
  return data;
}

void scr_format_write(std::span<uint8_t, css_format_size> out, const css_format_packed& fmt,
                      bool keep_colours) {
  out[0] = scr_color(fmt.color, keep_colours);
  out[1] = scr_color(fmt.background, keep_colours);
  // Size 2, bold, family 1 gives 0x40 | 0x08 | 0x01 = 0x49. The masks keep a value that is too
  // large from spilling into neighbouring bits, so a size of 9 is stored as 1.
  out[2] = static_cast<uint8_t>((fmt.font_size & 7) << 5 | (fmt.italic ? 0x10 : 0) | (fmt.bold ? 0x08 : 0) |
                                (fmt.font_family & 7));
  // Vertical alignment 2, alignment 2 and underline give 0x10 | 0x04 | 0x01 = 0x15.
  out[3] = static_cast<uint8_t>((fmt.valign & 3) << 3 | (fmt.align & 3) << 1 | (fmt.underline ? 1 : 0));
  out[4] = fmt.indent;
  zuk::le::write16(out, 5, fmt.width);
  zuk::le::write16(out, 7, fmt.height);
}

css_format_packed scr_format_read(std::span<const uint8_t, css_format_size> in) {
  css_format_packed fmt;
  fmt.color = in[0];
  fmt.background = in[1];
  // The size holds the top three bits, so the shift alone isolates it: 0x49 gives 2.
  fmt.font_size = in[2] >> 5;
  fmt.italic = (in[2] & 0x10) != 0;
  fmt.bold = (in[2] & 0x08) != 0;
  fmt.font_family = in[2] & 7;
  // Bits 5 to 7 of this byte are unused and masked away, so they do not affect the result.
  fmt.valign = (in[3] >> 3) & 3;
  fmt.align = (in[3] >> 1) & 3;
  fmt.underline = (in[3] & 1) != 0;
  fmt.indent = in[4];
  fmt.width = zuk::le::read16(in, 5);
  fmt.height = zuk::le::read16(in, 7);
  return fmt;
}

void scr_border_write(std::span<uint8_t, css_border_size> out, const css_border_packed& border,
                      bool keep_colours) {
  out[0] = border.style;
  out[1] = border.width;
  out[2] = scr_color(border.color, keep_colours);
}

css_border_packed scr_border_read(std::span<const uint8_t, css_border_size> in) {
  // Relies on the member order of css_border_packed: style, width, colour.
  return {in[0], in[1], in[2]};
}

void scr_styled_pair_write(std::span<uint8_t, SCR_STYLED_PAIR_SIZE> out, const scr_styled_pair& pair,
                           bool keep_colours) {
  // The offsets add up from the 9-byte format and 3-byte border: 0, 9, 12, 21, ending at 24. A
  // change to either size must move them here and in the reader.
  scr_format_write(out.subspan<0, css_format_size>(), pair.format, keep_colours);
  scr_border_write(out.subspan<9, css_border_size>(), pair.border, keep_colours);
  scr_format_write(out.subspan<12, css_format_size>(), pair.format_focus, keep_colours);
  scr_border_write(out.subspan<21, css_border_size>(), pair.border_focus, keep_colours);
}

scr_styled_pair scr_styled_pair_read(std::span<const uint8_t, SCR_STYLED_PAIR_SIZE> in) {
  return {scr_format_read(in.subspan<0, css_format_size>()), scr_border_read(in.subspan<9, css_border_size>()),
          scr_format_read(in.subspan<12, css_format_size>()),
          scr_border_read(in.subspan<21, css_border_size>())};
}
