// The display's state, kept by the display wrappers: its size and number of
// colours, set when the display is opened; all 0 until then.
#pragma once

#include <cstdint>

// Width and height in pixels: the reference of percentage widths and heights.
extern int32_t g_HmiDisplayResolutionX;
extern int32_t g_HmiDisplayResolutionY;
// Number of colours: 2 or 256.
extern int g_HmiDispColors;
