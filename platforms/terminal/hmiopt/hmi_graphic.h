// Display wrappers: the palette colours the display publishes, its colour
// depth and its palette.
#pragma once

#include <cstdint>

// A canvas colour: a palette index.
using Color = uint8_t;

// Palette indexes of black and white, and the value that marks a transparent
// colour (a background equal to it is never painted); set when the display is
// opened, 0 until then.
extern Color COLOR_BLACK;
extern Color COLOR_WHITE;
extern Color COLOR_TRANSP;

// One palette entry.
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

// The platform's palette.
struct HmiPalette {
  int type;              // HMI_PALETTE_*
  HmiRGB colors[256];
};

// 8 when the display is in its 8-bit palette mode, otherwise 1.
int HmiGraphicGetColorDepth();

// Fills `palette` with the display's palette of kind `type`; 0, or a negative
// code (-34660 for an unknown kind, and while no display palette can be read).
int HmiGraphicGetPalette(int type, HmiPalette* palette);
