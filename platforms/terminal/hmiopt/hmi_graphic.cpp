/*
 * Wraps the platform's graphic calls for the shared display channel and mostly turns their errors
 * into HMI_ERR_FAILED. The channel must be open before HmiGraphicInitAll, which stores the graphic
 * context, resolution, colour depth and colour values that the canvas and font code rely on.
 * Blocks and pixels then go to the screen, while text is drawn into a canvas.
 */
#include "platforms/terminal/hmiopt/hmi_graphic.h"

#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "utils/common/errors.h"
#include "utils/common/module_state.h"
#include "utils/common/pw_error_codes.h"

// The values depend on the depth: black is 1 on a mono display and 0 on an 8-bit one. Compare with
// these variables, not with numbers. Until HmiGraphicInitAll sets them, black and white are equal.
Color COLOR_BLACK = 0;
Color COLOR_WHITE = 0;
Color COLOR_TRANSP = 0;

namespace {

const zuk::StateReset reset_hmi_colors{"hmi_colors", [] {
                                         COLOR_BLACK = 0;
                                         COLOR_WHITE = 0;
                                         COLOR_TRANSP = 0;
                                       }};

int failed_unless_ok(int rc) { return rc == 0 ? 0 : HMI_ERR_FAILED; }

// Asked for at each call, because reopening the channel can change the handle.
uint32_t channel() { return get_display_channel(); }

}  // namespace

int HmiGraphicInitAll(int touscreenIsPresent) {
  hmiOutputConfig_t config{};
  config.fields = 0xB0;
  if (const int rc = hmiOutputConfigRead(channel(), &config); rc != 0) {
    // The platform's code is handed on here, as the caller sees only HMI_ERR_FAILED.
    cvbr_errlow(rc);
    return HMI_ERR_FAILED;
  }
  g_HmiGraphicContext = config.wgraphicContext;
  g_HmiDisplayResolutionX = static_cast<int32_t>(config.wwidth);
  g_HmiDisplayResolutionY = static_cast<int32_t>(config.wheight);
  hmiBppInfo_t info{};
  // A failed query counts as 8-bit; only an answer without bit 1 in dev_supported gives mono.
  const bool eight = hmiGraphicBppGetInfo(channel(), &info) != 0 || (info.dev_supported & 2u) != 0;
  g_HmiCurrentColorDepth = eight ? HMI_BPP_8 : HMI_BPP_1;
  // Argument 0 selects g_HmiCurrentColorDepth, so that must be set first. If this fails, the
  // context and resolution are already stored but the colours are not.
  if (HmiGraphicSetColorDepth(0) != 0) return HMI_ERR_FAILED;
  if (g_HmiCurrentColorDepth == HMI_BPP_8) {
    COLOR_BLACK = 0;
    COLOR_WHITE = 255;
    g_HmiDispColors = 256;
  } else {
    COLOR_BLACK = 1;
    COLOR_WHITE = 0;
    g_HmiDispColors = 2;
  }
  COLOR_TRANSP = 15;
  if (touscreenIsPresent) {
    hmiDynamicConfigResolution res{};
    if (hmiCfgAccess(0, HMI_TOUCH_1_RESOLUTION, sizeof res, &res) != 0) return HMI_ERR_FAILED;
    g_HmiTouchscreenResolutionX = res.x_dimension;
    g_HmiTouchscreenResolutionY = res.y_dimension;
  }
  return 0;
}

// Here dst describes the buffer in memory and src the place on the screen; in HmiGraphicBLTWrite
// it is the other way round.
int HmiGraphicBLTRead(void* dst_ptr, uint32_t dst_width, uint32_t dst_height, uint32_t dst_x, uint32_t dst_y,
                      uint32_t src_x, uint32_t src_y, uint32_t cpy_width, uint32_t cpy_height) {
  return failed_unless_ok(hmiGraphicBLTRead(channel(), dst_ptr, dst_width, dst_height, dst_x, dst_y, src_x, src_y,
                                            cpy_width, cpy_height, 0));
}

// The unnamed last parameter, in which HmiMapCanv gives the depth, is not passed on; HmiMapCanv
// compares the depths itself before it calls.
int HmiGraphicBLTWrite(uint32_t dst_x, uint32_t dst_y, const void* src_ptr, uint32_t src_width, uint32_t src_height,
                       uint32_t src_x, uint32_t src_y, uint32_t cpy_width, uint32_t cpy_height, uint8_t update,
                       int) {
  return failed_unless_ok(hmiGraphicBLTWrite(channel(), dst_x, dst_y, src_ptr, src_width, src_height, src_x, src_y,
                                             cpy_width, cpy_height, 0, update));
}

int HmiGraphicDisplay() { return failed_unless_ok(hmiGraphicWrite(channel())); }

int HmiGraphicPixelSet(uint32_t x, uint32_t y, Color color, uint8_t update) {
  // With the channel closed the handle is 0, so the call fails here without reaching the platform.
  if (!check_display_channel()) return HMI_ERR_FAILED;
  return failed_unless_ok(hmiGraphicPixelSet(channel(), x, y, color, update));
}

void HmiGraphicPixelSetWithAlphaChanel(uint32_t x, uint32_t y, Color color, uint8_t) {
  HmiGraphicPixelSet(x, y, color, 0);
}

int HmiGraphicPixelGet(uint32_t, uint32_t) { return 0; }

int HmiGraphicPixelFill(uint32_t x, uint32_t y, uint32_t width, uint32_t height, Color color, uint8_t update) {
  return failed_unless_ok(hmiGraphicPixelFill(channel(), x, y, width, height, color, update));
}

// Asks the platform each time, while g_HmiDisplayResolutionX keeps the value from
// HmiGraphicInitAll. config starts zeroed, so a read that fails without filling it gives 0.
int HmiGraphicGetWidthUserAreaResolution() {
  hmiOutputConfig_t config{};
  config.fields = 0xB0;
  (void)hmiOutputConfigRead(channel(), &config);
  return static_cast<int>(config.wwidth);
}

int HmiGraphicGetHeightUserAreaResolution() {
  hmiOutputConfig_t config{};
  config.fields = 0xB0;
  (void)hmiOutputConfigRead(channel(), &config);
  return static_cast<int>(config.wheight);
}

// A failed query and any depth other than 8 bits count as 1. HmiMapCanv compares the result with
// the canvas depth to choose its way of copying.
int HmiGraphicGetColorDepth() {
  hmiBppInfo_t info{};
  if (hmiGraphicBppGetInfo(channel(), &info) != 0) return 1;
  return info.current == HMI_BPP_8 ? 8 : 1;
}

// A nonzero argument selects 1 bit per pixel, 0 the depth found by HmiGraphicInitAll. The stored
// depth does not change, so a later call with 0 brings it back.
int HmiGraphicSetColorDepth(int use_default_bpp) {
  return failed_unless_ok(hmiGraphicBppSet(channel(), use_default_bpp ? HMI_BPP_1 : g_HmiCurrentColorDepth));
}

int HmiGraphicGetPalette(int type, HmiPalette* palette) {
  hmiLutType_t lut_type;
  switch (type) {
    case HMI_PALETTE_CURRENT:
      lut_type = HMI_LUT_TYPE_CURRENT;
      break;
    case HMI_PALETTE_1BIT:
      lut_type = HMI_LUT_TYPE_1_BPP;
      break;
    case HMI_PALETTE_8BIT:
      lut_type = HMI_LUT_TYPE_8_BPP;
      break;
    case HMI_PALETTE_24BIT:
      lut_type = static_cast<hmiLutType_t>(3);
      break;
    default:
      return HMI_ERR_FAILED;
  }
  if (palette == nullptr) return HMI_ERR_FAILED;
  hmiLutGet_t lut{};
  if (hmiGraphicLutGet(channel(), lut_type, &lut) != 0) return HMI_ERR_FAILED;
  // The type is the one the platform reports, not the one asked for. The palette is written only
  // after a successful read.
  palette->type = static_cast<int>(lut.type);
  for (int i = 0; i < 256; ++i) palette->colors[i] = HmiRGB{lut.lut[i].red, lut.lut[i].green, lut.lut[i].blue};
  return 0;
}

int HmiGraphicDrawText(HmiCanv* canvas, int16_t x, int16_t y, const char* txt, int16_t len) {
  if (canvas == nullptr) return HMI_ERR_FAILED;
  Canvas platform{};
  // The library draws on its own Canvas type, so a local one is filled from the canvas for each
  // call. Font and context are those of g_HmiGraphicContext.
  CopyHmiCanvasToCanvas(canvas, &platform);
  return failed_unless_ok(hmiOpDrawText(&platform, g_HmiGraphicContext, x, y, txt, len));
}

int HmiGraphicSetBacklightLevel(uint32_t level) {
  hmiOutputConfig_t config{};
  config.fields = HMI_OUTPUT_CONFIG_BACKLIGHT;
  if (hmiOutputConfigRead(channel(), &config) != 0) return HMI_ERR_FAILED;
  // Set again because the read used the same structure; it limits the write to the backlight.
  config.fields = HMI_OUTPUT_CONFIG_BACKLIGHT;
  config.backlight = level;
  return failed_unless_ok(hmiOutputConfigWrite(channel(), &config));
}

int HmidrawBMPImageColor(int x, int y, const HmiCanv* src, int h, int gap_y) {
  if (src == nullptr || src->bm == nullptr || src->depth != 8) return 0;
  for (int row = gap_y; row < gap_y + h && row < src->h; ++row) {
    // Rows above the picture use up part of h: gap_y -2 with h 5 draws rows 0 to 2.
    if (row < 0) continue;
    for (int col = 0; col < src->w; ++col)
      (void)HmiGraphicPixelSet(static_cast<uint32_t>(x + col), static_cast<uint32_t>(y + row),
                               src->bm[static_cast<std::size_t>(row) * static_cast<std::size_t>(src->w) +
                                       static_cast<std::size_t>(col)],
                               0);
  }
  return 0;
}

int HmidrawBMPImageTrueColor(int, int, const HmiCanv*, int, int) { return 0; }
void HmiGraphicSetAreaRefreshOption(int) {}
void HmiGraphicSetScreen_refresh(int, int, int, int) {}
int HmiGraphicGetAreaRefreshOption() { return 0; }
int HmiGraphicGetScreen_x() { return 0; }
int HmiGraphicGetScreen_y() { return 0; }
// Width and height are those of the whole display, 0 before HmiGraphicInitAll.
int HmiGraphicGetScreen_w() { return g_HmiDisplayResolutionX; }
int HmiGraphicGetScreen_h() { return g_HmiDisplayResolutionY; }
