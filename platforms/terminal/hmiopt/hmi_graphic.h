// Display wrappers: the palette colours, the screen's pixels and blocks, its
// colour depth and palette, the backlight and the display's start.
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/hmi_op.h"

struct HmiCanv;

// Palette indexes of black and white, and the value that marks a transparent
// colour; set by HmiGraphicInitAll, 0 until then. Assignable: tests stand in
// for the display.
extern Color COLOR_BLACK;
extern Color COLOR_WHITE;
extern Color COLOR_TRANSP;

struct HmiRGB {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

// Kinds of palette HmiGraphicGetPalette can read.
inline constexpr int HMI_PALETTE_CURRENT = 0;
inline constexpr int HMI_PALETTE_1BIT = 1;
inline constexpr int HMI_PALETTE_8BIT = 2;
inline constexpr int HMI_PALETTE_24BIT = 4;

struct HmiPalette {
  int type;
  HmiRGB colors[256];
};

// Reads the display's configuration, sets its depth and colours (and the
// touch screen's range): 0 or -34660.
int HmiGraphicInitAll(int touscreenIsPresent);

int HmiGraphicBLTRead(void* dst_ptr, uint32_t dst_width, uint32_t dst_height, uint32_t dst_x, uint32_t dst_y,
                      uint32_t src_x, uint32_t src_y, uint32_t cpy_width, uint32_t cpy_height);
int HmiGraphicBLTWrite(uint32_t dst_x, uint32_t dst_y, const void* src_ptr, uint32_t src_width, uint32_t src_height,
                       uint32_t src_x, uint32_t src_y, uint32_t cpy_width, uint32_t cpy_height, uint8_t update,
                       int depth);
int HmiGraphicDisplay();
int HmiGraphicPixelSet(uint32_t x, uint32_t y, Color color, uint8_t update);
void HmiGraphicPixelSetWithAlphaChanel(uint32_t x, uint32_t y, Color color, uint8_t AlphaChanel);
int HmiGraphicPixelGet(uint32_t x, uint32_t y);
int HmiGraphicPixelFill(uint32_t x, uint32_t y, uint32_t width, uint32_t height, Color color, uint8_t update);
int HmiGraphicGetWidthUserAreaResolution();
int HmiGraphicGetHeightUserAreaResolution();
// 8 when the display is in its 8-bit mode, otherwise 1.
int HmiGraphicGetColorDepth();
// 1: the platform's default depth (another application owns the screen); 0:
// the browser's.
int HmiGraphicSetColorDepth(int use_default_bpp);
// Palette kinds 0, 1, 2, 4; 0 or -34660.
int HmiGraphicGetPalette(int type, HmiPalette* palette);
int HmiGraphicDrawText(HmiCanv* canvas, int16_t x, int16_t y, const char* txt, int16_t len);
int HmiGraphicSetBacklightLevel(uint32_t level);
int HmidrawBMPImageColor(int x, int y, const HmiCanv* src, int h, int gap_y);
int HmidrawBMPImageTrueColor(int x, int y, const HmiCanv* src, int h, int gap_y);
void HmiGraphicSetAreaRefreshOption(int option);
void HmiGraphicSetScreen_refresh(int x0, int y0, int width, int height);
int HmiGraphicGetAreaRefreshOption();
int HmiGraphicGetScreen_x();
int HmiGraphicGetScreen_y();
int HmiGraphicGetScreen_w();
int HmiGraphicGetScreen_h();

// The touch screen's calibration: 0 when it completed, the platform's
// status when it ended with one, else -34660.
int HmiTouchCalibrate();
