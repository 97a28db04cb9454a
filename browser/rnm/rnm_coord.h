// Positions and sizes inside the renderer. They are 32 bits wide, so that a
// screen taller than a 16-bit coordinate lays out and scrolls; the compiled
// records and the platform's drawing calls keep their 16-bit fields, and
// the drawing window clips to itself before it hands a value to the canvas.
#pragma once

#include <cstdint>
#include <limits>

namespace zuk::rnm {

using coord = int32_t;

// No laid-out position goes beyond this: layout refuses a screen that
// would, so that a sum of positions never wraps and the values above it
// stay free for markers.
inline constexpr coord COORD_LIMIT = 0x3FFFFFFF;
inline constexpr coord COORD_MAX = std::numeric_limits<coord>::max();

// A position for a 16-bit field of a record or a platform call: the nearest
// value it can hold, never a wrapped one.
constexpr int16_t to16(coord v) {
  constexpr coord lo = std::numeric_limits<int16_t>::min();
  constexpr coord hi = std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(v < lo ? lo : v > hi ? hi : v);
}

}  // namespace zuk::rnm
