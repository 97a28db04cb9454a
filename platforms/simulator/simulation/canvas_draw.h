// Drawing helpers shared by the canvas library's files and the display.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platforms/simulator/simulation/api/hmi_op.h"

namespace zuk::sim {

// True when the canvas has no colour `colour` (maxColor taken unsigned).
bool colour_above(const Canvas& canvas, Color colour);

// The checks every drawing call starts with: canvas, context and memory
// present, background in the palette. 0 or OPTIC_INVALID_PARAMETER.
std::int16_t check_canvas(const Canvas* canvas, const GC* gc);

// Bytes a row: w at depth 8, (w + 7) / 8 at depth 1 (rows padded to whole
// bytes); 0 for a negative width.
std::size_t row_stride(const Canvas& canvas);

// One pixel, skipped outside the canvas (coordinates past 16 bits too).
void put_point(Canvas& canvas, int x, int y, Color colour);

// Every point of the rectangle inside the canvas, a row at a time.
void fill_rect(Canvas& canvas, int x, int y, int w, int h, Color colour);

// The same for columns [x0, x1) and rows [y0, y1) already inside the canvas.
void fill_clipped(Canvas& canvas, std::size_t x0, std::size_t y0, std::size_t x1, std::size_t y1, Color colour);

}  // namespace zuk::sim
