// The on-screen keyboard's bitmaps, drawn rather than shipped: the key faces
// at the rectangles of the keyboard's configuration table (the widget writes
// the labels itself, so that they follow shift, alternate and language), and
// the edit areas with their framed text field. Files of the canvas image
// format (version, width and height little-endian, depth, then the pixel
// rows), at the depth of the displays that show them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "browser/cvbr/engine/vkbrd_config.h"
#include "utils/common/byte_order.h"

namespace zuk::vkbrdgen {

// One palette index a pixel while drawing.
struct Raster {
  Raster(int w_, int h_, int depth_, uint8_t fill)
      : w(w_), h(h_), depth(depth_), px(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), fill) {}

  void set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<std::size_t>(y * w + x)] = c;
  }
  uint8_t at(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
  void fill(int x, int y, int fw, int fh, uint8_t c) {
    for (int yy = y; yy < y + fh; ++yy)
      for (int xx = x; xx < x + fw; ++xx) set(xx, yy, c);
  }

  int w, h, depth;
  std::vector<uint8_t> px;
};

inline constexpr std::size_t kImageHeaderSize = 6;

inline std::size_t image_row_bytes(int w, int depth) {
  return depth == 1 ? static_cast<std::size_t>((w + 7) / 8) : static_cast<std::size_t>(w);
}

// The whole file: header, then the rows (1-bit rows most significant bit
// first, a set bit being colour 1).
inline std::vector<uint8_t> image_file(const Raster& r) {
  const std::size_t row = image_row_bytes(r.w, r.depth);
  std::vector<uint8_t> file(kImageHeaderSize + row * static_cast<std::size_t>(r.h), 0);
  file[0] = 0;
  zuk::le::write16(file, 1, static_cast<uint16_t>(r.w));
  zuk::le::write16(file, 3, static_cast<uint16_t>(r.h));
  file[5] = static_cast<uint8_t>(r.depth);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const std::size_t line = kImageHeaderSize + row * static_cast<std::size_t>(y);
      if (r.depth == 1) {
        if (r.at(x, y) != 0) file[line + static_cast<std::size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
      } else {
        file[line + static_cast<std::size_t>(x)] = r.at(x, y);
      }
    }
  return file;
}

// Colours of a keys bitmap: between the keys, the faces and their edges.
struct SkinLook {
  uint8_t background, face, edge;
};

// Palette indexes of the 8-bit display used here.
inline constexpr uint8_t kBlack8 = 0;
inline constexpr uint8_t kMidGrey8 = 8;
inline constexpr uint8_t kNearBlack8 = 16;
inline constexpr uint8_t kDarkGrey8 = 24;
inline constexpr uint8_t kLightGrey8 = 7;
inline constexpr uint8_t kPaleGrey8 = 31;
inline constexpr uint8_t kWhite8 = 255;

// Labels drawn in white need dark faces, dark labels light ones; on a 1-bit
// display the labels are paper (0) on ink faces.
inline SkinLook skin_look(const vkbrd_skin& skin) {
  if (skin.depth == 1) return {0, 1, 1};
  if (skin.config->label_color == kWhite8) return {kDarkGrey8, kNearBlack8, kLightGrey8};
  return {kMidGrey8, kPaleGrey8, kDarkGrey8};
}

// The symbols of the control keys that have no text label (their selection
// recolours them, so they are drawn in the control labels' colour).
enum class Icon { none, up, down, back, enter };

inline Icon icon_of(int key) {
  switch (key) {
    case vkbrd_prev: return Icon::up;
    case vkbrd_next: return Icon::down;
    case vkbrd_bs: return Icon::back;
    case vkbrd_enter: return Icon::enter;
    default: return Icon::none;
  }
}

// Whether (px, py) of an s x s box is ink of `icon`.
inline bool icon_ink(Icon icon, int px, int py, int s) {
  const int c = s / 2;
  const int t = s / 12;  // half the thickness of the strokes
  const int dy = std::abs(py - c);
  switch (icon) {
    case Icon::up:
    case Icon::down: {
      const int row = icon == Icon::up ? py : s - 1 - py;
      return row >= s / 4 && std::abs(px - c) <= row - s / 4;
    }
    case Icon::back:
      return px <= c ? dy <= px : dy <= t;
    case Icon::enter: {
      const int head = s / 3;
      if (px <= head) return dy <= px;
      if (px >= s - 1 - 2 * t) return py >= s / 4 && py <= c + t;
      return dy <= t;
    }
    case Icon::none: return false;
  }
  return false;
}

// A key's face: inset by one pixel so that neighbours stay apart, edged, its
// corners cut.
inline void draw_key_face(Raster& r, const rect& k, const SkinLook& look) {
  const int x0 = k.x + 1;
  const int y0 = k.y + 1;
  const int x1 = k.x + k.w - 2;
  const int y1 = k.y + k.h - 2;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const bool edge_x = x == x0 || x == x1;
      const bool edge_y = y == y0 || y == y1;
      if (edge_x && edge_y) continue;
      r.set(x, y, edge_x || edge_y ? look.edge : look.face);
    }
}

inline std::vector<uint8_t> skin_file(const vkbrd_skin& skin) {
  const SkinLook look = skin_look(skin);
  Raster r(skin.width, skin.height, skin.depth, look.background);
  for (int i = 0; i < vkbrd_max; ++i) {
    const rect& k = (*skin.keys)[static_cast<std::size_t>(i)];
    draw_key_face(r, k, look);
    const Icon icon = icon_of(i);
    if (icon == Icon::none) continue;
    const int s = std::min(k.w, k.h) / 2;
    const int ox = k.x + (k.w - s) / 2;
    const int oy = k.y + (k.h - s) / 2;
    for (int py = 0; py < s; ++py)
      for (int px = 0; px < s; ++px)
        if (icon_ink(icon, px, py, s)) r.set(ox + px, oy + py, skin.config->ctrl_label_color);
  }
  return image_file(r);
}

// Colours of an edit area: around the field, its frame, and the field
// itself (white, as the front end clears it).
struct EditLook {
  uint8_t background, frame, field;
};

inline EditLook edit_look(const vkbrd_edit_area& area) {
  if (area.depth == 1) return {0, 1, 0};
  return {kPaleGrey8, kBlack8, kWhite8};
}

inline std::vector<uint8_t> edit_area_file(const vkbrd_edit_area& area) {
  const EditLook look = edit_look(area);
  Raster r(area.width, area.height, area.depth, look.background);
  const auto& e = area.fpm_config->edit;
  r.fill(e.x - 1, e.y - 1, e.w + 2, e.h + 2, look.frame);
  r.fill(e.x, e.y, e.w, e.h, look.field);
  return image_file(r);
}

}  // namespace zuk::vkbrdgen
