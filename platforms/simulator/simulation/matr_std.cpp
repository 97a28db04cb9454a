/*
 * Assembles the record of a fixed-width font, in which all glyphs share one metrics record. It is
 * built on the first call and kept in statics, with the glyph table before the font that points
 * into it.
 */
#include "platforms/simulator/simulation/matr_std.h"

#include <array>

namespace zuk::sim {

namespace {

constexpr CharMetrics kMatrStdMetrics{8, 16, 0, 0, 8, 16};

std::array<CharInfo, kMatrStdGlyphs> make_char_info() {
  std::array<CharInfo, kMatrStdGlyphs> info{};
  // Entry i stands for code 0x10 + i, so 'A' (0x41) is entry 49.
  for (std::size_t i = 0; i < kMatrStdGlyphs; ++i) info[i] = CharInfo{&kMatrStdMetrics, matr_std_glyphs[i], 0, 1};
  return info;
}

}  // namespace

const FontInfo& matr_std() {
  static const std::array<CharInfo, kMatrStdGlyphs> chars = make_char_info();
  static const FontInfo font{
      Uncompressed_Char,
      0,
      1,
      static_cast<char>(TextDirRight),
      0,
      16,
      8,
      16,
      0x10,
      0xFF,
      0,
      nullptr,
      chars.data(),
      "ZUK built-in 8x16 font, drawn from a free bitmap font",
      // The printer spaces lines by 2 dots and doubles the glyphs.
      PrinterInfo{2, 2, 2},
  };
  return font;
}

}  // namespace zuk::sim
