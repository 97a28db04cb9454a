/*
 * Manages the memory and description of off-screen canvases. HmiCanvInit releases what the canvas
 * held, fixes depth and width to what is stored, and allocates the rows and, for depth 34, an
 * alpha plane; HmiCanvFree gives both back. The canvas owns these buffers through raw pointers, so
 * a plain copy of the struct shares them and only one copy may be freed.
 */
#include "platforms/terminal/hmiopt/hmi_canvas.h"

#include <cstring>
#include <new>

#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "utils/common/pw_error_codes.h"

namespace {

int16_t stored_depth(int16_t asked) {
  switch (asked) {
    case 1:
      return 1;
    case 8:
      return 8;
    default:
      return 24;
  }
}

// One-bit widths grow to whole bytes, 13 to 16, so that rows have no padding bits.
int16_t mono_width(int16_t w, int16_t depth) {
  return depth == 1 ? static_cast<int16_t>((w + 7) / 8 * 8) : w;
}

std::size_t bitmap_size(const HmiCanv& c) {
  if (c.w <= 0 || c.h <= 0) return 0;
  return static_cast<std::size_t>(zuk::terminal::canvas_row_bytes(c)) * static_cast<std::size_t>(c.h);
}

// A one-bit canvas holds ink bits, not colour bytes: only black sets them,
// so clearing to white (255 on a colour display) gives blank paper.
uint8_t fill_byte(const HmiCanv& c, uint8_t colour) {
  if (c.depth != 1) return colour;
  return colour == COLOR_BLACK ? 0xFF : 0x00;
}

}  // namespace

namespace zuk::terminal {

int canvas_row_bytes(const HmiCanv& c) {
  if (c.w <= 0) return 0;
  switch (c.depth) {
    case 1:
      return (c.w + 7) / 8;
    case 8:
      return c.w;
    default:
      return 3 * c.w;
  }
}

}  // namespace zuk::terminal

// Frees first, so the struct must hold null or owned pointers on entry, as its default member
// values do.
int HmiCanvInit(HmiCanv* canvas, int16_t w, int16_t h, int16_t depth, int system) {
  if (canvas == nullptr) return HMI_ERR_FAILED;
  HmiCanvFree(canvas);
  const int16_t stored = stored_depth(depth);
  canvas->depth = stored;
  canvas->w = mono_width(w < 0 ? 0 : w, stored);
  canvas->h = h < 0 ? 0 : h;
  // Gives 1 for depth 1, 255 for depth 8 and -1 for depth 24.
  canvas->maxColor = static_cast<int16_t>(stored >= 16 ? -1 : (1 << stored) - 1);
  canvas->system = system != 0 ? 1u : 0u;
  canvas->acActivated = 0;
  const std::size_t size = bitmap_size(*canvas);
  // An empty canvas still gets one byte, since a null bm means not initialised.
  canvas->bm = new (std::nothrow) uint8_t[size > 0 ? size : 1];
  if (canvas->bm == nullptr) {
    canvas->w = canvas->h = 0;
    return HMI_ERR_NOT_ENOUGH_MEM;
  }
  // Tests the depth asked for, as the stored one is 24 by now.
  if (depth == 34) {
    const std::size_t alpha = static_cast<std::size_t>(canvas->w) * static_cast<std::size_t>(canvas->h);
    canvas->acb = new (std::nothrow) uint8_t[alpha > 0 ? alpha : 1];
    if (canvas->acb == nullptr) {
      HmiCanvFree(canvas);
      return HMI_ERR_NOT_ENOUGH_MEM;
    }
    std::memset(canvas->acb, 255, alpha);
    canvas->acActivated = 1;
  }
  std::memset(canvas->bm, fill_byte(*canvas, 255), size);
  return 0;
}

// Only describes the canvas and allocates nothing. One that has its rows stays as it is unless
// skip_valid is set.
int HmiCanvSet(HmiCanv* canvas, int16_t w, int16_t h, int16_t depth, int skip_valid, int system) {
  if (canvas == nullptr) return HMI_ERR_FAILED;
  if (canvas->bm != nullptr && !skip_valid) return 0;
  const int16_t stored = stored_depth(depth);
  canvas->depth = stored;
  canvas->w = mono_width(w, stored);
  canvas->h = h;
  canvas->maxColor = static_cast<int16_t>(stored >= 16 ? -1 : (1 << stored) - 1);
  canvas->system = system != 0 ? 1u : 0u;
  return 0;
}

uint8_t* HmiCanvGetBuff(HmiCanv* canvas) { return canvas != nullptr ? canvas->bm : nullptr; }

int HmiCanvInitiated(const HmiCanv* canvas) { return canvas != nullptr && canvas->bm != nullptr ? 1 : 0; }

int HmiCanvFree(HmiCanv* canvas) {
  if (canvas == nullptr) return 0;
  delete[] canvas->bm;
  canvas->bm = nullptr;
  if (canvas->acActivated) delete[] canvas->acb;
  canvas->acb = nullptr;
  canvas->acActivated = 0;
  canvas->w = 0;
  canvas->h = 0;
  return 0;
}

void HmiCanvClear(HmiCanv* canvas, uint8_t byte) {
  if (canvas == nullptr || canvas->bm == nullptr) return;
  std::memset(canvas->bm, fill_byte(*canvas, byte), bitmap_size(*canvas));
}

// The buffer must hold at least the canvas's full bitmap in the same depth and row layout.
void HmiCanvBmp(HmiCanv* canvas, const uint8_t* buffer) {
  if (canvas == nullptr || canvas->bm == nullptr || buffer == nullptr) return;
  std::memcpy(canvas->bm, buffer, bitmap_size(*canvas));
}

// The target borrows the rows: it must not be used after the source is freed or initialised again.
void CopyHmiCanvasToCanvas(const HmiCanv* from, Canvas* to) {
  if (from == nullptr || to == nullptr) return;
  to->w = from->w;
  to->h = from->h;
  to->maxColor = from->maxColor;
  to->depth = static_cast<std::uint16_t>(from->depth);
  to->bm = from->bm;
}
