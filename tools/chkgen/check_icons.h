// The check boxes' and radio buttons' icons, drawn rather than shipped: the
// renderer compiles the tables this header computes. Eight pictures of
// 12 x 13 pixels, indexed by checked + 2 x focused + 4 x radio, once as
// 1-bit rows (2 bytes a row, leftmost pixel in the top bit) and once as
// 8-bit palette indexes of the colour display.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace zuk::chkgen {

inline constexpr int kIconW = 12;
inline constexpr int kIconH = 13;
inline constexpr int kIconCount = 8;
inline constexpr std::size_t kMonoRow = 2;
inline constexpr std::size_t kMonoSize = kMonoRow * kIconH;
inline constexpr std::size_t kColorSize = static_cast<std::size_t>(kIconW) * kIconH;
static_assert(kMonoSize == 26 && kColorSize == 156);

// Palette indexes of the colour display: black ink, white paper (the icon's
// background, which the renderer may replace), and the light grey of the
// 6x6x6 cube (40 + 36r + 6g + b, r = g = b = 4) inside the box or circle.
inline constexpr uint8_t kInk = 0;
inline constexpr uint8_t kPaper = 255;
inline constexpr uint8_t kInside = 40 + 36 * 4 + 6 * 4 + 4;

struct IconKind {
  bool checked;
  bool focused;
  bool radio;
};

constexpr IconKind icon_kind(int index) {
  return {(index & 1) != 0, (index & 2) != 0, (index & 4) != 0};
}

enum class Px : uint8_t { paper, inside, ink };

// The box fills x 0..11, y 1..12; its outline is 1 pixel, 2 when focused.
// The tick is two strokes, 2 pixels high, inside the heavier outline.
constexpr Px box_pixel(IconKind k, int x, int y) {
  if (y < 1) return Px::paper;
  const int edge = k.focused ? 2 : 1;
  const int from_edge = std::min(std::min(x, kIconW - 1 - x), std::min(y - 1, kIconH - 1 - y));
  if (from_edge < edge) return Px::ink;
  if (k.checked) {
    const int top = x <= 4 ? x + 4 : 13 - x;
    if (x >= 2 && x <= 9 && (y == top || y == top + 1)) return Px::ink;
  }
  return Px::inside;
}

// The circle: centre (5.5, 6.5) and radius 6, counted in half pixels so
// that everything stays whole; its ring is 1 pixel, 2 when focused; a
// checked radio has a dot of radius 2.5.
constexpr Px radio_pixel(IconKind k, int x, int y) {
  const int dx = 2 * x + 1 - kIconW;
  const int dy = 2 * y + 1 - (kIconH + 1);
  const int d2 = dx * dx + dy * dy;
  const int outer = 2 * 6;
  const int inner = 2 * (k.focused ? 4 : 5);
  if (d2 > outer * outer) return Px::paper;
  if (d2 > inner * inner) return Px::ink;
  if (k.checked && d2 <= 5 * 5) return Px::ink;
  return Px::inside;
}

constexpr Px icon_pixel(int index, int x, int y) {
  const IconKind k = icon_kind(index);
  return k.radio ? radio_pixel(k, x, y) : box_pixel(k, x, y);
}

constexpr std::array<uint8_t, kMonoSize> mono_icon(int index) {
  std::array<uint8_t, kMonoSize> out{};
  for (int y = 0; y < kIconH; ++y)
    for (int x = 0; x < kIconW; ++x)
      if (icon_pixel(index, x, y) == Px::ink)
        out[static_cast<std::size_t>(y) * kMonoRow + static_cast<std::size_t>(x / 8)] |=
            static_cast<uint8_t>(0x80 >> (x % 8));
  return out;
}

constexpr std::array<uint8_t, kColorSize> color_icon(int index) {
  std::array<uint8_t, kColorSize> out{};
  for (int y = 0; y < kIconH; ++y)
    for (int x = 0; x < kIconW; ++x) {
      const Px p = icon_pixel(index, x, y);
      out[static_cast<std::size_t>(y * kIconW + x)] = p == Px::ink ? kInk : p == Px::inside ? kInside : kPaper;
    }
  return out;
}

template <std::size_t N, typename F>
constexpr std::array<std::array<uint8_t, N>, kIconCount> all_icons(F make) {
  std::array<std::array<uint8_t, N>, kIconCount> out{};
  for (int i = 0; i < kIconCount; ++i) out[static_cast<std::size_t>(i)] = make(i);
  return out;
}

inline constexpr auto kMonoIcons = all_icons<kMonoSize>(mono_icon);
inline constexpr auto kColorIcons = all_icons<kColorSize>(color_icon);

}  // namespace zuk::chkgen
