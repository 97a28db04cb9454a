// 24-bit colours to the display's palette: the first 40 palette entries are
// matched exactly, every other colour goes to the nearest entry of the 6x6x6
// cube that fills indexes 40 to 255.
#pragma once

#include <cstdint>

#include "platforms/terminal/hmiopt/hmi_graphic.h"

// Reads the display's palette of a kind, as HmiGraphicGetPalette.
using css_palette_reader = int (*)(int type, HmiPalette* palette);

// The palette index of the colour in the low 24 bits of `tc_value` (red in
// bits 16-23). An exact match that is the transparent colour gives 255.
// While the palette cannot be read: COLOR_WHITE for white, COLOR_BLACK for
// every other colour.
Color css_rgb2palette(uint32_t tc_value);

// Forgets the palette read so far, and reads it through `reader` from now
// on (for tests; the display's palette by default).
void css_palette_reset(css_palette_reader reader = HmiGraphicGetPalette);
