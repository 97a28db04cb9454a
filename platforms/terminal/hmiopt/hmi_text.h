// Text wrappers over the display's graphic context and its ASCII text mode.
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/hmi_op.h"

struct HmiTE {
  int16_t w;
  int16_t h;
  int16_t baseline;
  int16_t left;
  int16_t right;
  int16_t top;
  int16_t bottom;
};

struct HmiCharProp {
  int16_t glyphWidth;
  int16_t glyphHeight;
  int16_t xOffset;
  int16_t yOffset;
  int16_t cellWidth;
  int16_t cellHeight;
  int16_t baseline;
};

// Each 0, or -34660 (also before the display has a graphic context).
int HmiTextSetForeground(Color color);
int HmiTextSetBackground(Color color);
int HmiTextSetUnderlineColor(Color color);
int HmiTextSetTextUnderline(int onoff);
// Mode 1 draws only the glyphs' ink; any other fills their cells first.
int HmiTextSetTextWriteMode(int mode);
int HmiTextExtent(const char* txt, int16_t len, HmiTE* te);
int HmiTextGetCharProp(uint16_t unicode_char, HmiCharProp* prop);
// Width of `len` cells of the widest character with the spacing between;
// the platform's error as it comes.
int HmiTextGetTextWidth(int len, int double_size);
int HmiTextGetFontMaxHeight(int double_size);
int HmiTextDisplayClear();
int HmiTextDisplayClearLine(uint16_t line);
int HmiTextDisplayTextAscii(uint32_t x, uint32_t y, const char* txt);
