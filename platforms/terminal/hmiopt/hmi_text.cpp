/*
 * Sets the text attributes of the display's graphic context, measures text and fonts in it, and
 * writes lines in the ASCII mode. The first two work on the shared g_HmiGraphicContext, the ASCII
 * calls on the display channel. Platform failures are folded into -34660, except in
 * HmiTextGetTextWidth.
 */
#include "platforms/terminal/hmiopt/hmi_text.h"

#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "utils/common/pw_error_codes.h"

namespace {

int ok_or_failed(int rc) { return rc == 0 ? 0 : HMI_ERR_FAILED; }

}  // namespace

int HmiTextSetForeground(Color color) {
  // Checked here, so a colour set before the context exists fails without reaching the platform.
  if (g_HmiGraphicContext == nullptr) return HMI_ERR_FAILED;
  return ok_or_failed(hmiOpSetForeground(g_HmiGraphicContext, color));
}

int HmiTextSetBackground(Color color) {
  if (g_HmiGraphicContext == nullptr) return HMI_ERR_FAILED;
  return ok_or_failed(hmiOpSetBackground(g_HmiGraphicContext, color));
}

int HmiTextSetUnderlineColor(Color color) { return ok_or_failed(hmiOpSetUnderlineColor(g_HmiGraphicContext, color)); }

int HmiTextSetTextUnderline(int onoff) { return ok_or_failed(hmiOpSetTextUnderline(g_HmiGraphicContext, onoff)); }

int HmiTextSetTextWriteMode(int mode) {
  return ok_or_failed(hmiOpSetTextWriteMode(g_HmiGraphicContext, mode == 1 ? TextModeNormal : TextModeImage));
}

int HmiTextExtent(const char* txt, int16_t len, HmiTE* te) {
  // Measured into a local first, so a failure leaves the caller's record as it was.
  TextExtent ext{};
  if (te == nullptr || hmiOpTextExtent(g_HmiGraphicContext, txt, len, &ext) != 0) return HMI_ERR_FAILED;
  *te = HmiTE{ext.w, ext.h, ext.baseline, ext.bearing.left, ext.bearing.right, ext.bearing.top, ext.bearing.bottom};
  return 0;
}

int HmiTextGetCharProp(uint16_t unicode_char, HmiCharProp* prop) {
  CharProp p{};
  // As with the extent, `prop` is written only after the platform succeeded.
  if (prop == nullptr || hmiOpGetCharProp(g_HmiGraphicContext, unicode_char, &p) != 0) return HMI_ERR_FAILED;
  *prop = HmiCharProp{p.glyphWidth, p.glyphHeight, p.xOffset, p.yOffset, p.cellWidth, p.cellHeight, p.baseline};
  return 0;
}

int HmiTextGetTextWidth(int len, int double_size) {
  FontProp prop{};
  if (const int rc = hmiOpGetFontProp(g_HmiGraphicContext, &prop); rc != 0) return rc;
  const int scale = double_size ? 2 : 1;
  // Gaps lie between cells, one fewer than the cells. With cells of 8, spacing 1 and `len` 10 the
  // width is 80 + 9 = 89, and 178 in double size, which doubles the gaps too.
  return prop.maxCellWidth * scale * len + (len - 1) * prop.charSpacing * scale;
}

int HmiTextGetFontMaxHeight(int double_size) {
  FontProp prop{};
  if (hmiOpGetFontProp(g_HmiGraphicContext, &prop) != 0) return HMI_ERR_FAILED;
  // Double size doubles the height of the font's tallest cell.
  return prop.maxCellHeight * (double_size ? 2 : 1);
}

// Clearing everything is the line call with a special line number, HMI_AD_ALL_LINES.
int HmiTextDisplayClear() { return ok_or_failed(hmiADClearLine(get_display_channel(), HMI_AD_ALL_LINES)); }

int HmiTextDisplayClearLine(uint16_t line) { return ok_or_failed(hmiADClearLine(get_display_channel(), line)); }

int HmiTextDisplayTextAscii(uint32_t x, uint32_t y, const char* txt) {
  return ok_or_failed(hmiADDisplayText(get_display_channel(), x, y, txt));
}
