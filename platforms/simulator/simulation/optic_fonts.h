// The canvas library's font table: 32 slots, 0 to 6 holding the built-in
// font at start.
#pragma once

#include <array>

#include "platforms/simulator/simulation/api/hmi_op.h"

namespace zuk::sim {

struct OpticFonts {
  std::array<const FontInfo*, OPTIC_FONT_SLOTS> opticFontTable{};
  int last_defined_font_index = 0;

  OpticFonts() { reset(); }
  void reset();
};

OpticFonts& optic_fonts();

// The font of slot `id`, or null for an empty slot or one outside the table.
const FontInfo* optic_font(int id);

}  // namespace zuk::sim
