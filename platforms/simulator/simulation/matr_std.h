// The built-in 8x16 font: codes 0x10 to 0xFF, one byte a row, 16 rows a
// glyph, baseline 16. Its glyphs are generated at build time from a
// packaged bitmap font (tools/fontgen).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platforms/simulator/simulation/api/hmi_op.h"

namespace zuk::sim {

inline constexpr std::size_t kMatrStdGlyphs = 0x100 - 0x10;
inline constexpr std::size_t kMatrStdRows = 16;

extern const std::uint8_t matr_std_glyphs[kMatrStdGlyphs][kMatrStdRows];

// The font record; the font table's slots 0 to 6 hold it at start.
const FontInfo& matr_std();

}  // namespace zuk::sim
