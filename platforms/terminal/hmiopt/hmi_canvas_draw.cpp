// Points, rectangles, lines, colour replacement, inversion and cropping.
#include <algorithm>
#include <cstring>

#include "platforms/terminal/hmiopt/hmi_canvas_pixels.h"
#include "utils/common/bit_rows.h"

namespace zuk::terminal {

// Cuts a rectangle to the canvas. A -1 means the left or top edge for a position and the full
// extent for a size. Other negative positions shorten the rectangle: x -5 with w 20 becomes x 0
// with w 15, while x -1 keeps all 20.
Area clip_area(const HmiCanv& c, int16_t x16, int16_t y16, int16_t w16, int16_t h16) {
  int x = x16 == -1 ? 0 : x16;
  int y = y16 == -1 ? 0 : y16;
  int w = w16 == -1 ? c.w : w16;
  int h = h16 == -1 ? c.h : h16;
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  // Starting past the right or bottom edge leaves nothing. A rectangle wholly left of or above the
  // canvas instead comes out with a size of zero or less, so callers must treat that as empty too.
  if (x >= c.w || y >= c.h) return Area{x, y, 0, 0};
  w = std::min(w, c.w - x);
  h = std::min(h, c.h - y);
  return Area{x, y, w, h};
}

}  // namespace zuk::terminal

namespace {

using zuk::terminal::Area;
using zuk::terminal::clip_area;

// The pattern repeats in both directions, so its width and height must not be zero. With 12 pixels
// a row, row 1 and column 9 read bit 1 of byte 1 * 2 + 1 = 3.
bool pattern_bit(const drawing_pattern& p, int row, int col) {
  const int r = row % p.h;
  const int c = col % p.w;
  const int index = r * ((p.w + 7) / 8) + c / 8;
  // A pattern larger than its 16 bytes is blank beyond them: at 16 by 16, rows 8 to 15 draw
  // nothing.
  if (index >= static_cast<int>(sizeof p.pattern)) return false;
  return (p.pattern[index] >> (c % 8)) & 1u;
}

// Runs of `on` pixels separated by `off`, the last cut to what remains,
// drawn as solid rectangles along the line.
int draw_runs(HmiCanv* canvas, int x, int y, int len, int thick, int on, int off, Color colour, int direct,
              bool vertical) {
  for (int at = 0; at < len; at += on + off) {
    const int run = std::min(on, len - at);
    const int rc = vertical ? HmiCanvRect(canvas, static_cast<int16_t>(x), static_cast<int16_t>(y + at),
                                          static_cast<int16_t>(thick), static_cast<int16_t>(run), colour, nullptr,
                                          direct)
                            : HmiCanvRect(canvas, static_cast<int16_t>(x + at), static_cast<int16_t>(y),
                                          static_cast<int16_t>(run), static_cast<int16_t>(thick), colour, nullptr,
                                          direct);
    if (rc != 0) return rc;
  }
  return 0;
}

// Common to both directions: len runs along the line, thick across it, growing right or down from
// x, y.
int draw_line(HmiCanv* canvas, int x, int y, int len, int thick, int style, Color colour, int direct,
              bool vertical) {
  if (thick <= 0 || len <= 0) return 0;
  // A band is an unbroken stripe as long as the line, offset across its thickness.
  auto band = [&](int offset, int t) {
    return vertical ? HmiCanvRect(canvas, static_cast<int16_t>(x + offset), static_cast<int16_t>(y),
                                  static_cast<int16_t>(t), static_cast<int16_t>(len), colour, nullptr, direct)
                    : HmiCanvRect(canvas, static_cast<int16_t>(x), static_cast<int16_t>(y + offset),
                                  static_cast<int16_t>(len), static_cast<int16_t>(t), colour, nullptr, direct);
  };
  switch (style) {
    case borderSolid:
      return band(0, thick);
    case borderDotted:
      return draw_runs(canvas, x, y, len, thick, thick, thick, colour, direct, vertical);
    case borderDashed:
      return draw_runs(canvas, x, y, len, thick, 4 * thick, 3 * thick, colour, direct, vertical);
    // Two equal stripes and a gap that add up to the thickness, the remainder of the division by 3
    // deciding who gets the extra pixels. Thickness 4 gives 1 + 2 + 1 and 5 gives 2 + 1 + 2; at 2
    // the stripes touch, and at 1 there is no room for two, so nothing is drawn.
    case borderDouble: {
      const int q = thick / 3;
      const int m = thick % 3;
      const int width = m == 2 ? q + 1 : q;
      const int gap = m == 1 ? q + 1 : q;
      if (width < 1) return 0;
      if (const int rc = band(0, width); rc != 0) return rc;
      return band(width + gap, width);
    }
    default:
      return 0;
  }
}

}  // namespace

// Does no clipping: off screen, the caller must keep the rectangle inside the canvas, as
// HmiCanvRect does by calling clip_area first. With direct set the canvas is not looked at and may
// be null.
int draw_solid_rect(HmiCanv* canvas, int16_t x, int16_t y, int16_t w, int16_t h, Color colour, int direct) {
  if (direct)
    return HmiGraphicPixelFill(static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(w),
                               static_cast<uint32_t>(h), colour, 0);
  if (canvas == nullptr || canvas->bm == nullptr || w < 1 || h < 1) return 0;
  HmiCanv& c = *canvas;
  const std::size_t stride = static_cast<std::size_t>(zuk::terminal::canvas_row_bytes(c));
  // Whole rows without padding bits are one block of bytes.
  if (x == 0 && w == c.w && (c.depth != 1 || c.w % 8 == 0)) {
    const uint8_t fill = c.depth != 1 ? colour : static_cast<uint8_t>(colour == COLOR_BLACK ? 0xFF : 0x00);
    std::memset(c.bm + static_cast<std::size_t>(y) * stride, fill, static_cast<std::size_t>(h) * stride);
    return 0;
  }
  for (int r = y; r < y + h; ++r) {
    uint8_t* row = c.bm + static_cast<std::size_t>(r) * stride;
    if (c.depth == 8) {
      std::memset(row + x, colour, static_cast<std::size_t>(w));
    } else if (c.depth != 1) {
      // All three bytes of a pixel get the colour.
      std::memset(row + 3 * x, colour, 3 * static_cast<std::size_t>(w));
    } else {
      // The run may start or end inside a byte, so it is set by bits from x up to, but not
      // including, x + w.
      zuk::fill_bit_run(row, static_cast<std::size_t>(x), static_cast<std::size_t>(x) + static_cast<std::size_t>(w),
                        colour == COLOR_BLACK);
    }
  }
  return 0;
}

// A point outside is moved to the nearest edge, not dropped: x -5 paints column 0.
int HmiCanvPoint(HmiCanv* canvas, int16_t x, int16_t y, Color colour) {
  if (canvas == nullptr || canvas->bm == nullptr || canvas->w < 1 || canvas->h < 1) return 0;
  const int px = std::clamp<int>(x, 0, canvas->w - 1);
  const int py = std::clamp<int>(y, 0, canvas->h - 1);
  zuk::terminal::set_pixel(*canvas, px, py, colour);
  return 0;
}

int HmiCanvRect(HmiCanv* canvas, int16_t x, int16_t y, int16_t w, int16_t h, Color colour,
                const drawing_pattern* pattern, int direct) {
  if (canvas == nullptr) return 0;
  // The canvas's size limits the drawing even with direct set, where its pixel rows are not
  // needed.
  const Area a = clip_area(*canvas, x, y, w, h);
  if (a.empty()) return 0;
  if (pattern == nullptr || pattern->w == 0 || pattern->h == 0) {
    if (!direct && canvas->bm == nullptr) return 0;
    return draw_solid_rect(canvas, static_cast<int16_t>(a.x), static_cast<int16_t>(a.y), static_cast<int16_t>(a.w),
                           static_cast<int16_t>(a.h), colour, direct);
  }
  if (!direct && canvas->bm == nullptr) return 0;
  for (int r = 0; r < a.h; ++r)
    for (int c = 0; c < a.w; ++c) {
      // The pattern starts at the corner of the clipped area, so cutting the left or top edge
      // shifts it. Clear bits leave the pixel below as it was.
      if (!pattern_bit(*pattern, r, c)) continue;
      if (direct) {
        if (const int rc = HmiGraphicPixelSet(static_cast<uint32_t>(a.x + c), static_cast<uint32_t>(a.y + r),
                                              colour, 0);
            rc != 0)
          return rc;
      } else {
        zuk::terminal::set_pixel(*canvas, a.x + c, a.y + r, colour);
      }
    }
  return 0;
}

int HmiCanvHLine(HmiCanv* canvas, int16_t x, int16_t y, int16_t len, int16_t thick, int style, Color colour,
                 int direct) {
  return draw_line(canvas, x, y, len, thick, style, colour, direct, false);
}

int HmiCanvVLine(HmiCanv* canvas, int16_t x, int16_t y, int16_t len, int16_t thick, int style, Color colour,
                 int direct) {
  return draw_line(canvas, x, y, len, thick, style, colour, direct, true);
}

int HmiCanvReplColor(HmiCanv* canvas, Color from, Color to, int16_t x, int16_t y, int16_t w, int16_t h) {
  if (canvas == nullptr || canvas->bm == nullptr) return 0;
  // No test for an empty area is needed, as the loops then do not run.
  const Area a = clip_area(*canvas, x, y, w, h);
  for (int r = a.y; r < a.y + a.h; ++r)
    for (int c = a.x; c < a.x + a.w; ++c)
      if (zuk::terminal::get_pixel(*canvas, c, r) == from) zuk::terminal::set_pixel(*canvas, c, r, to);
  return 0;
}

// Flips each bit with an exclusive or, so a second call on the same area restores it. Column 10 is
// mask 0x20 in the second byte of its row.
int HmiCanvInvColor(HmiCanv* canvas, int16_t x, int16_t y, int16_t w, int16_t h) {
  if (canvas == nullptr || canvas->depth != 1) return -1;
  if (canvas->bm == nullptr) return 0;
  const Area a = clip_area(*canvas, x, y, w, h);
  for (int r = a.y; r < a.y + a.h; ++r)
    for (int c = a.x; c < a.x + a.w; ++c)
      canvas->bm[zuk::terminal::pixel_offset(*canvas, c, r)] ^= static_cast<uint8_t>(0x80u >> (c % 8));
  return 0;
}

// Keeps the top left part and never enlarges. The rows are packed together inside the existing
// buffer, without a new allocation.
int HmiCanvCropImg(HmiCanv* canvas, int16_t w, int16_t h) {
  if (canvas == nullptr || canvas->bm == nullptr) return 0;
  HmiCanv& c = *canvas;
  const int16_t new_w = std::clamp<int16_t>(w, 0, c.w);
  const int16_t new_h = std::clamp<int16_t>(h, 0, c.h);
  const std::size_t old_stride = static_cast<std::size_t>(zuk::terminal::canvas_row_bytes(c));
  // This copy shares the buffers and serves only to work out the new row size.
  HmiCanv cropped = c;
  // One-bit rows are cut at whole bytes, so a width of 13 keeps 16 pixels.
  cropped.w = c.depth == 1 ? static_cast<int16_t>(std::min<int>((new_w + 7) / 8 * 8, c.w)) : new_w;
  const std::size_t new_stride = static_cast<std::size_t>(zuk::terminal::canvas_row_bytes(cropped));
  // Going from the top down matters: a row moves towards the start, over data already moved. With
  // rows cut from 5 bytes to 2, row 1 goes from byte 5 to byte 2. Old and new places can overlap,
  // hence memmove.
  for (int r = 0; r < new_h; ++r)
    std::memmove(c.bm + static_cast<std::size_t>(r) * new_stride, c.bm + static_cast<std::size_t>(r) * old_stride,
                 new_stride);
  if (c.acActivated && c.acb != nullptr)
    for (int r = 0; r < new_h; ++r)
      std::memmove(c.acb + static_cast<std::size_t>(r) * static_cast<std::size_t>(cropped.w),
                   c.acb + static_cast<std::size_t>(r) * static_cast<std::size_t>(c.w),
                   static_cast<std::size_t>(cropped.w));
  // Set only now, because the alpha loop still needs the old width as its row step.
  c.w = cropped.w;
  c.h = new_h;
  cropped.bm = nullptr;
  cropped.acb = nullptr;
  return 0;
}
