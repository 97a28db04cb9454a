/*
 * Unpacks a style record and applies it to the platform's text state. load fills the fields,
 * adapting colours to monochrome screens, and set_gc pushes colours, underline and font to the
 * platform, which is shared state: a style must be applied again after another one was. The first
 * set_gc also measures the font, and x_height and txt_line_height call it when their metric is
 * still 0.
 */
#include "browser/rnm/CTxtFormat.h"

#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "platforms/terminal/hmiopt/hmi_fonts.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/hmiopt/hmi_text.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "utils/common/byte_order.h"

namespace zuk::rnm {

namespace {

bool fmt_true_color_screen() { return (terminal_info.capabilities & HW_TRUE_COLOR_SCR) != 0; }
// Colours other than black and white, transparent included, pass through unchanged.
Color mono_bit(Color colour) {
  if (colour == COLOR_TRANSP) return colour;
  if (colour == COLOR_BLACK) return 1;
  if (colour == COLOR_WHITE) return 0;
  return colour;
}
bool fmt_hq_screen() { return (terminal_info.capabilities & HW_COLOR_SCR) != 0; }
bool fmt_mono() { return rnm_glob->c_mode == MONOCHROME_SCR; }

// A failed platform call of the graphics context.
int gc_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
  return rc < 0 ? RNM_ERR_GC : RNM_ERR_RUNTIME;
}

}  // namespace

std::unique_ptr<CTxtFormat> CTxtFormat::ctor() {
  record_last_object(clss);
  return rnm_alloc<CTxtFormat>();
}

// Reads rnm_glob, and the constructor calls it, so the globals must exist before a format is made.
void CTxtFormat::set_def_color() {
  color.foregrnd = fmt_mono() ? 1 : COLOR_BLACK;
  color.backgrnd = COLOR_TRANSP;
}

// Byte 2 packs family in bits 0-2, style in bits 3-4 and size in bits 5-7: 0x49 gives family 1,
// style 1, size 2. Byte 3 packs underline in bit 0, align in bits 1-2 and valign above: 0x0B gives
// 1 for each.
int CTxtFormat::load(std::span<const uint8_t> pnt) {
  if (pnt.size() < kTxtFormatSize) return RNM_ERR_LOADER;
  color.foregrnd = pnt[0];
  color.backgrnd = pnt[1];
  if (fmt_mono()) {
    const bool fg_ok = color.foregrnd <= 1;
    const bool bg_ok = color.backgrnd <= 1 || color.backgrnd == COLOR_TRANSP;
    if ((!fg_ok || !bg_ok) && !fmt_true_color_screen()) return RNM_ERR_COLOR_MONO;
    if (fmt_hq_screen()) {
      // 15 stands for a transparent background here; set_gc turns it into the opposite of the ink.
      color.backgrnd = color.backgrnd == COLOR_TRANSP ? 15 : 0;
      color.foregrnd = 1;
    }
  }
  font.family = pnt[2] & 0x07;
  font.style = (pnt[2] >> 3) & 0x03;
  font.size = pnt[2] >> 5;
  underline = pnt[3] & 0x01;
  align = static_cast<HAlign>((pnt[3] >> 1) & 0x03);
  valign = static_cast<VAlign>(pnt[3] >> 3);
  indent = pnt[4];
  width = zuk::le::read16(pnt, 5);
  height = zuk::le::read16(pnt, 7);
  return static_cast<int>(kTxtFormatSize);
}

int CTxtFormat::set_gc() {
  Color fore = color.foregrnd;
  Color back = color.backgrnd;
  if (fmt_mono()) {
    // Monochrome text is drawn in bits (1 ink, 0 paper), while the record
    // holds the display's palette black and white: on a colour terminal a
    // print screen's black text would otherwise come out as paper.
    fore = mono_bit(fore);
    back = mono_bit(back);
    // A background without a colour of its own gets the opposite bit of the ink, so that the text
    // stays visible.
    const Color inverse_fg = fore == 0 ? 1 : 0;
    if (back == COLOR_TRANSP) back = inverse_fg;
    if (fmt_hq_screen() && back == 15) back = inverse_fg;
  }
  if (int rc = HmiTextSetForeground(fore); rc != 0) return gc_failed(rc);
  if (int rc = HmiTextSetBackground(back); rc != 0) return gc_failed(rc);
  if (int rc = HmiTextSetTextWriteMode(2); rc != 0) return gc_failed(rc);
  if (int rc = HmiTextSetUnderlineColor(fore); rc != 0) return gc_failed(rc);
  if (int rc = HmiTextSetTextUnderline(underline); rc != 0) return gc_failed(rc);
  if (int rc = HmiTextFontSelect(font.family, font.size, font.style); rc != 0) {
    RNM_TRACE_FAIL();
    rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
    return RNM_ERR_FONT;
  }
  // The style is applied on every call, but the metrics are measured only while one of them is 0.
  // Changing the font later does not refresh them.
  if (x_height_px != 0 && tl_height != 0) return 0;
  HmiCharProp prop{};
  if (int rc = HmiTextGetCharProp(0x78, &prop); rc < 0) return gc_failed(rc);
  // Print screens use double-size text, so a glyph height of 9 is kept as 18.
  const int factor = rnm_glob->scrtype == PRINT_SCREEN ? 2 : 1;
  x_height_px = prop.glyphHeight * factor;
  tl_height = prop.cellHeight * factor;
  return 0;
}

// Black on transparent becomes white on black, and a second call restores it.
void CTxtFormat::inverse() {
  std::swap(color.foregrnd, color.backgrnd);
  if (color.foregrnd == COLOR_TRANSP) color.foregrnd = COLOR_WHITE;
  if (color.backgrnd == COLOR_WHITE) color.backgrnd = COLOR_TRANSP;
}

int CTxtFormat::x_height() {
  if (x_height_px == 0) {
    if (const int rc = set_gc(); rc < 0) {
      RNM_TRACE_FAIL();
      return rc;
    }
  }
  return x_height_px;
}

int CTxtFormat::txt_line_height() {
  if (tl_height == 0) {
    if (const int rc = set_gc(); rc < 0) {
      RNM_TRACE_FAIL();
      return rc;
    }
  }
  return tl_height;
}

}  // namespace zuk::rnm
