// Canvases, graphic-context setters, points and rectangles.
#include <algorithm>
#include <cstring>
#include <new>

#include "platforms/simulator/simulation/api/hmi_op.h"
#include "platforms/simulator/simulation/canvas_draw.h"
#include "utils/common/bit_rows.h"

namespace zuk::sim {

bool colour_above(const Canvas& canvas, Color colour) {
  // Unsigned, so that maxColor -1 (a palette of 256) takes every colour.
  return colour > static_cast<std::uint16_t>(canvas.maxColor);
}

std::int16_t check_canvas(const Canvas* canvas, const GC* gc) {
  if (canvas == nullptr || gc == nullptr || canvas->bm == nullptr) return OPTIC_INVALID_PARAMETER;
  if (colour_above(*canvas, gc->background)) return OPTIC_INVALID_PARAMETER;
  return OPTIC_NO_ERROR;
}

std::size_t row_stride(const Canvas& canvas) {
  if (canvas.w <= 0) return 0;
  return (static_cast<std::size_t>(canvas.w) * canvas.depth + 7) / 8;
}

void put_point(Canvas& canvas, int x, int y, Color colour) {
  if (x < 0 || y < 0 || x >= canvas.w || y >= canvas.h) return;
  const std::size_t row = static_cast<std::size_t>(y) * row_stride(canvas);
  if (canvas.depth == 8) {
    canvas.bm[row + static_cast<std::size_t>(x)] = colour;
  } else if (canvas.depth == 1) {
    std::uint8_t& byte = canvas.bm[row + static_cast<std::size_t>(x) / 8];
    const auto mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
    byte = colour != 0 ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
  }
}

void fill_clipped(Canvas& canvas, std::size_t x0, std::size_t y0, std::size_t x1, std::size_t y1, Color colour) {
  if (x0 >= x1 || y0 >= y1 || (canvas.depth != 8 && canvas.depth != 1)) return;
  const std::size_t stride = row_stride(canvas);
  std::uint8_t* row = canvas.bm + y0 * stride;
  // Whole rows without padding bits are one block of bytes.
  if (x0 == 0 && x1 == static_cast<std::size_t>(canvas.w) && (canvas.depth == 8 || x1 % 8 == 0)) {
    const std::uint8_t fill = canvas.depth == 8 ? colour : static_cast<std::uint8_t>(colour != 0 ? 0xFF : 0x00);
    std::memset(row, fill, (y1 - y0) * stride);
    return;
  }
  for (std::size_t y = y0; y < y1; ++y, row += stride) {
    if (canvas.depth == 8)
      std::memset(row + x0, colour, x1 - x0);
    else
      zuk::fill_bit_run(row, x0, x1, colour != 0);
  }
}

void fill_rect(Canvas& canvas, int x, int y, int w, int h, Color colour) {
  if (w <= 0 || h <= 0 || canvas.w <= 0 || canvas.h <= 0) return;
  // Clipped once here, in 64 bits so that no sum overflows.
  const auto clip = [](std::int64_t from, std::int64_t length, int size, std::size_t& lo, std::size_t& hi) {
    lo = static_cast<std::size_t>(std::clamp<std::int64_t>(from, 0, size));
    hi = static_cast<std::size_t>(std::clamp<std::int64_t>(from + length, 0, size));
  };
  std::size_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  clip(x, w, canvas.w, x0, x1);
  clip(y, h, canvas.h, y0, y1);
  fill_clipped(canvas, x0, y0, x1, y1, colour);
}

}  // namespace zuk::sim

namespace {

std::int16_t set_in(GC* gc, auto GC::*member, auto value) {
  if (gc == nullptr) return OPTIC_INVALID_PARAMETER;
  gc->*member = value;
  return OPTIC_NO_ERROR;
}

std::int16_t canvas_depth_for(int max_colour, int one_bit_up_to) {
  return static_cast<std::int16_t>(max_colour >= 0 && max_colour <= one_bit_up_to ? 1 : 8);
}

}  // namespace

std::int16_t hmiOpSetForeground(GC* gc, Color color) { return set_in(gc, &GC::foreground, color); }
std::int16_t hmiOpSetBackground(GC* gc, Color color) { return set_in(gc, &GC::background, color); }
std::int16_t hmiOpSetUnderlineColor(GC* gc, Color color) { return set_in(gc, &GC::underlineColor, color); }
std::int16_t hmiOpSetTextUnderline(GC* gc, int on) { return set_in(gc, &GC::textUnderline, on); }
std::int16_t hmiOpSetFont(GC* gc, short fontId) { return set_in(gc, &GC::fontId, static_cast<std::int16_t>(fontId)); }
std::int16_t hmiOpSetTextWriteMode(GC* gc, TextMode mode) { return set_in(gc, &GC::textMode, mode); }

std::int16_t hmiOpCreateCanvas(Canvas** canvas, Dimen w, Dimen h, Color paletteSize) {
  if (h % 2 != 0) return OPTIC_INVALID_HEIGHT;
  // A negative size or no place for the result would make a canvas nobody
  // can use or free.
  if (canvas == nullptr || w < 0 || h < 0) return OPTIC_INVALID_PARAMETER;
  const int max_colour = paletteSize - 1;
  const std::uint16_t depth = static_cast<std::uint16_t>(canvas_depth_for(max_colour, 1));
  const std::size_t bytes = static_cast<std::size_t>(h) * ((static_cast<std::size_t>(w) * depth + 7) / 8);
  auto* record = new (std::nothrow) Canvas{};
  if (record == nullptr) return OPTIC_MEMORY_ERROR;
  // At least one byte, so that an empty canvas still has memory to free.
  record->bm = new (std::nothrow) std::uint8_t[bytes > 0 ? bytes : 1]();
  if (record->bm == nullptr) {
    delete record;
    return OPTIC_MEMORY_ERROR;
  }
  record->w = w;
  record->h = h;
  record->maxColor = static_cast<std::int16_t>(max_colour);
  record->depth = depth;
  *canvas = record;
  return OPTIC_NO_ERROR;
}

std::int16_t hmiOpDefineCanvas(Canvas* canvas, Dimen w, Dimen h, Color paletteSize, void* buffer) {
  if (h % 2 != 0) return OPTIC_INVALID_HEIGHT;
  if (canvas == nullptr || buffer == nullptr) return OPTIC_INVALID_PARAMETER;
  const int max_colour = paletteSize - 1;
  *canvas = Canvas{};
  canvas->w = w;
  canvas->h = h;
  canvas->maxColor = static_cast<std::int16_t>(max_colour);
  canvas->depth = static_cast<std::uint16_t>(canvas_depth_for(max_colour, 2));
  canvas->bm = static_cast<std::uint8_t*>(buffer);
  return OPTIC_NO_ERROR;
}

std::int16_t hmiOpDisposeCanvas(Canvas* canvas) {
  if (canvas != nullptr) {
    delete[] canvas->bm;
    delete canvas;
  }
  return OPTIC_NO_ERROR;
}

std::int16_t hmiOpClearCanvas(Canvas* canvas, GC* gc) {
  if (const std::int16_t rc = zuk::sim::check_canvas(canvas, gc); rc != 0) return rc;
  if (canvas->w <= 0 || canvas->h <= 0) return OPTIC_NO_ERROR;
  // Whole rows, the padding bits of a 1-bit row included, so that a width
  // that is no multiple of 8 loses no pixel at the end of each row.
  const std::size_t bytes = static_cast<std::size_t>(canvas->h) * zuk::sim::row_stride(*canvas);
  // One byte holds eight 1-bit pixels or one 8-bit pixel.
  const std::uint8_t fill =
      canvas->depth == 8 ? gc->background : static_cast<std::uint8_t>(gc->background != 0 ? 0xFF : 0x00);
  std::memset(canvas->bm, fill, bytes);
  return OPTIC_NO_ERROR;
}

std::int16_t hmiOpDrawPoint(Canvas* canvas, GC* gc, Coord x, Coord y) {
  if (const std::int16_t rc = zuk::sim::check_canvas(canvas, gc); rc != 0) return rc;
  if (zuk::sim::colour_above(*canvas, gc->foreground)) return OPTIC_INVALID_COLOR;
  zuk::sim::put_point(*canvas, x, y, gc->foreground);
  return OPTIC_NO_ERROR;
}

std::int16_t hmiOpDrawRect(Canvas* canvas, GC* gc, Coord x, Coord y, Dimen w, Dimen h) {
  if (const std::int16_t rc = zuk::sim::check_canvas(canvas, gc); rc != 0) return rc;
  // Points in a colour the canvas has not are refused one by one: nothing.
  if (zuk::sim::colour_above(*canvas, gc->foreground)) return OPTIC_NO_ERROR;
  const Color fg = gc->foreground;
  if (gc->rectType == RectTypeEmpty) {
    // The outline as four thin rectangles: top and bottom rows, then the
    // columns between them.
    zuk::sim::fill_rect(*canvas, x, y, w, 1, fg);
    zuk::sim::fill_rect(*canvas, x, y + h - 1, w, 1, fg);
    zuk::sim::fill_rect(*canvas, x, y + 1, 1, h - 2, fg);
    zuk::sim::fill_rect(*canvas, x + w - 1, y + 1, 1, h - 2, fg);
  } else if (gc->rectType == RectTypeFilled) {
    zuk::sim::fill_rect(*canvas, x, y, w, h, fg);
  }
  return OPTIC_NO_ERROR;
}
