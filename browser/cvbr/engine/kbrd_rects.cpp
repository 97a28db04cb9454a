/*
 * Places one, two or three labels inside a key. The larger arrangements treat their labels as one
 * group, centre that group with centre_rect and then centre the smaller label within it across the
 * direction of the row or column.
 */
#include <algorithm>

#include "browser/cvbr/engine/kbrd_widget.h"

namespace {

// Halves rounded down, also when the label is wider than the key.
constexpr int16_t half_floor(int v) { return static_cast<int16_t>(v >= 0 ? v / 2 : -((-v + 1) / 2)); }

constexpr int16_t i16(int v) { return static_cast<int16_t>(v); }

}  // namespace

rect centre_rect(const rect& area, int16_t w, int16_t h) {
  return {i16(area.x + half_floor(area.w - w)), i16(area.y + half_floor(area.h - h)), w, h};
}

// In an area 40 wide at x 0, labels of 10 and 12 form a group of 24, so they start at 8 and 20.
std::array<rect, 2> hor_arrange_rects(const rect& area, const rect& a, const rect& b) {
  constexpr int kGap = 2;
  const int16_t gh = std::max(a.h, b.h);
  const rect group = centre_rect(area, i16(a.w + kGap + b.w), gh);
  return {{{group.x, i16(group.y + half_floor(gh - a.h)), a.w, a.h},
           {i16(group.x + a.w + kGap), i16(group.y + half_floor(gh - b.h)), b.w, b.h}}};
}

std::array<rect, 2> vert_arrange_rects(const rect& area, const rect& a, const rect& b) {
  const int16_t gw = std::max(a.w, b.w);
  const rect group = centre_rect(area, gw, i16(a.h + b.h));
  return {{{i16(group.x + half_floor(gw - a.w)), group.y, a.w, a.h},
           {i16(group.x + half_floor(gw - b.w)), i16(group.y + a.h), b.w, b.h}}};
}

// The second and third labels form a column to the right of the first.
std::array<rect, 3> arrange_three_rects(const rect& area, const rect& a, const rect& b, const rect& c) {
  const rect column{0, 0, std::max(b.w, c.w), i16(b.h + c.h)};
  const auto [first, col] = hor_arrange_rects(area, a, column);
  const auto [second, third] = vert_arrange_rects(col, b, c);
  return {{first, second, third}};
}
