// The browser's font files (c:/font/<name>), little-endian, in three parts:
//
//   header, 24 bytes:
//     0  "ZUKF"            4  version 1 (u8)     5  bits per pixel 1 (u8)
//     6  first code (u16)  8  last code (u16)   10  character spacing (i16)
//    12  baseline (i16): rows from the cell top through the baseline row
//    14  widest cell (i16)  16  highest cell (i16)  18  0 (u16)
//    20  size of the glyph block (u32)
//   one 18-byte record a code, first to last:
//     0 glyph width   2 glyph height   4 x offset   6 y offset (from the
//     cell top)  8 cell width  10 cell height (i16 each)
//    12 bytes a glyph row (u16)   14 glyph's start in the glyph block (u32)
//   the glyph block: rows of each glyph, most significant bit leftmost.
//
// Written by tools/fontgen/cvfont_gen, read by font_load.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zuk::font_file {

inline constexpr std::uint8_t kMagic[4] = {'Z', 'U', 'K', 'F'};
inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 24;
inline constexpr std::size_t kCharSize = 18;
// Codes are the bytes of the text.
inline constexpr unsigned kMaxCode = 0xFF;

namespace header {
inline constexpr std::size_t magic = 0, version = 4, depth = 5, min_char = 6, max_char = 8, char_spacing = 10,
                             baseline = 12, max_width = 14, max_height = 16, reserved = 18, glyph_bytes = 20;
static_assert(glyph_bytes + 4 == kHeaderSize);
}  // namespace header

namespace chr {
inline constexpr std::size_t glyph_width = 0, glyph_height = 2, x_offset = 4, y_offset = 6, cell_width = 8,
                             cell_height = 10, bytes_per_row = 12, glyph_at = 14;
static_assert(glyph_at + 4 == kCharSize);
}  // namespace chr

}  // namespace zuk::font_file
