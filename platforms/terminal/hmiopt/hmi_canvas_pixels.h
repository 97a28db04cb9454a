// Pixel access inside the canvas module; coordinates are checked by callers.
#pragma once

#include <cstddef>

#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"

namespace zuk::terminal {

// For mono this is the byte holding the pixel; the caller picks the bit with 0x80 >> (x % 8). With
// 60 bytes to a row, 24-bit pixel (5, 2) is at 2 * 60 + 3 * 5 = 135.
inline std::size_t pixel_offset(const HmiCanv& c, int x, int y) {
  const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas_row_bytes(c));
  switch (c.depth) {
    case 1:
      return row + static_cast<std::size_t>(x) / 8;
    case 8:
      return row + static_cast<std::size_t>(x);
    default:
      return row + 3 * static_cast<std::size_t>(x);
  }
}

inline bool inside(const HmiCanv& c, int x, int y) { return x >= 0 && y >= 0 && x < c.w && y < c.h; }

// Of a 24-bit pixel only the first byte is returned.
inline Color get_pixel(const HmiCanv& c, int x, int y) {
  const uint8_t byte = c.bm[pixel_offset(c, x, y)];
  if (c.depth == 1) return (byte & (0x80u >> (x % 8))) != 0 ? COLOR_BLACK : COLOR_WHITE;
  return byte;
}

inline void set_pixel(HmiCanv& c, int x, int y, Color colour) {
  uint8_t& byte = c.bm[pixel_offset(c, x, y)];
  if (c.depth == 1) {
    const auto bit = static_cast<uint8_t>(0x80u >> (x % 8));
    // On mono, any colour other than COLOR_BLACK clears the bit, which reads back as COLOR_WHITE.
    byte = colour == COLOR_BLACK ? static_cast<uint8_t>(byte | bit) : static_cast<uint8_t>(byte & ~bit);
  } else {
    byte = colour;
  }
}

// An area after the -1 conventions and clipping; empty when w or h < 1.
struct Area {
  int x, y, w, h;
  // Negative sizes left by clipping count as empty too.
  bool empty() const { return w < 1 || h < 1; }
};
Area clip_area(const HmiCanv& c, int16_t x, int16_t y, int16_t w, int16_t h);

}  // namespace zuk::terminal
