// The scroll arrows' bitmaps, drawn rather than shipped: each file holds the
// active and the inactive picture of its arrows at the places the
// renderer's arrow tables cut them out. Files of the canvas image format
// (version, width and height little-endian, depth, then the pixel rows).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "utils/common/byte_order.h"

namespace zuk::scrlgen {

struct ArrowPicture {
  int x, y, w, h;
  bool down;
  bool filled;  // active: filled; inactive: outline only
};

struct ArrowBitmap {
  std::string_view name;
  int w, h, depth;
  std::array<ArrowPicture, 4> pictures;
  int count;
};

// The places of the renderer's tables: active picture, then inactive one.
inline constexpr std::array<ArrowBitmap, 4> kArrowBitmaps{{
    {"scroll.bmp", 24, 30, 8, {{{0, 0, 11, 14, false, true}, {12, 0, 11, 14, false, false},
                                {0, 16, 11, 14, true, true}, {12, 16, 11, 14, true, false}}}, 4},
    {"scrl_mn.bmp", 24, 30, 1, {{{0, 0, 11, 14, false, true}, {12, 0, 11, 14, false, false},
                                 {0, 16, 11, 14, true, true}, {12, 16, 11, 14, true, false}}}, 4},
    {"scrl_sm.bmp", 16, 7, 1, {{{0, 0, 8, 3, false, true}, {8, 0, 8, 3, false, false},
                                {0, 4, 8, 3, true, true}, {8, 4, 8, 3, true, false}}}, 4},
    {"scrl_lst.bmp", 21, 21, 1, {{{11, 1, 9, 9, false, true}, {1, 1, 9, 9, false, false},
                                  {11, 11, 9, 9, true, true}, {1, 11, 9, 9, true, false}}}, 4},
}};

// Palette indexes of the 8-bit display: black ink on white.
inline constexpr uint8_t kInk8 = 0;
inline constexpr uint8_t kPaper8 = 255;

// Whether (px, py) of a w x h box is ink of a triangle pointing up or down.
inline bool arrow_ink(const ArrowPicture& p, int px, int py) {
  const int row = p.down ? p.h - 1 - py : py;
  const int half_w = (p.w - 1) / 2;
  const int half = p.h > 1 ? row * half_w / (p.h - 1) : half_w;
  const int centre = (p.w - 1) / 2;
  const int left = centre - half;
  const int right = centre + half;
  if (px < left || px > right) return false;
  if (p.filled) return true;
  return px == left || px == right || row == p.h - 1;
}

// The whole file of `bitmap`.
inline std::vector<uint8_t> arrow_bitmap_file(const ArrowBitmap& bitmap) {
  const int row_bytes = bitmap.depth == 1 ? (bitmap.w + 7) / 8 : bitmap.w;
  std::vector<uint8_t> file(6 + static_cast<std::size_t>(row_bytes * bitmap.h),
                            bitmap.depth == 1 ? uint8_t{0} : kPaper8);
  file[0] = 0;
  zuk::le::write16(file, 1, static_cast<uint16_t>(bitmap.w));
  zuk::le::write16(file, 3, static_cast<uint16_t>(bitmap.h));
  file[5] = static_cast<uint8_t>(bitmap.depth);
  for (int i = 0; i < bitmap.count; ++i) {
    const ArrowPicture& p = bitmap.pictures[static_cast<std::size_t>(i)];
    for (int py = 0; py < p.h; ++py) {
      for (int px = 0; px < p.w; ++px) {
        if (!arrow_ink(p, px, py)) continue;
        const int x = p.x + px;
        const int y = p.y + py;
        if (bitmap.depth == 1) {
          file[6 + static_cast<std::size_t>(y * row_bytes + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        } else {
          file[6 + static_cast<std::size_t>(y * row_bytes + x)] = kInk8;
        }
      }
    }
  }
  return file;
}

}  // namespace zuk::scrlgen
