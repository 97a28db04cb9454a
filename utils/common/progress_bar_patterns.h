// The colour patterns of the progress bar's moving block, one set per
// display colour depth.
#pragma once

#include <array>
#include <cstdint>

// `size` columns by `lines` rows of colour values, read row by row; a unit
// repeats it over its 8 x 5 pixels.
struct UnitPattern {
  uint8_t size;
  uint8_t lines;
  std::array<uint8_t, 16> colors;

  constexpr uint8_t color_at(int row, int col) const {
    return colors[static_cast<std::size_t>((row % lines) * size + col % size)];
  }
};

struct PatternSet {
  UnitPattern left;   // the block's left end
  UnitPattern right;  // its right end
  UnitPattern middle;
};

inline constexpr PatternSet kProgBarPatterns1Bit = {
    {8, 2, {0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0}},
    {8, 2, {0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0}},
    {8, 2, {0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1}},
};

inline constexpr PatternSet kProgBarPatterns24Bit = {
    {8, 1, {0xE0, 0xD0, 0xC0, 0xB0, 0xA0, 0x80, 0x60, 0x40}},
    {8, 1, {0x40, 0x60, 0x80, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0}},
    {8, 1, {}},
};

inline constexpr PatternSet kProgBarPatternsOther = {
    {8, 1, {0x27, 0x26, 0x25, 0x24, 0x23, 0x22, 0x21, 0x20}},
    {8, 1, {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27}},
    {8, 1, {}},
};

// The set for a display of `depth` bits per pixel.
constexpr const PatternSet& progbar_patterns_for_depth(int depth) {
  if (depth == 1) return kProgBarPatterns1Bit;
  if (depth == 24) return kProgBarPatterns24Bit;
  return kProgBarPatternsOther;
}
