// Text on canvases, normal and double size.
#include <vector>

#include "platforms/terminal/hmiopt/hmi_canvas_pixels.h"
#include "platforms/terminal/hmiopt/hmi_text.h"

int HmiCanvTE(const char* text, int16_t len, HmiTE* extent, int double_size) {
  if (extent == nullptr) return 0;
  *extent = HmiTE{};
  if (len == 0) return 0;
  if (const int rc = HmiTextExtent(text, len, extent); rc != 0) return rc;
  // HmiCanvText draws double size by enlarging normal text twofold, so the measures double as
  // well.
  if (double_size) {
    extent->w = static_cast<int16_t>(extent->w * 2);
    extent->h = static_cast<int16_t>(extent->h * 2);
    extent->baseline = static_cast<int16_t>(extent->baseline * 2);
  }
  return 0;
}

int HmiCanvText(HmiCanv* canvas, int16_t x, int16_t y, const char* text, int16_t len, int double_size) {
  if (len == 0) return 0;
  if (!double_size) return HmiGraphicDrawText(canvas, x, y, text, len);
  // Even positions survive the halving and doubling: x 7 becomes 6, is drawn at 3 and enlarged
  // back to 6.
  const auto even_x = static_cast<int16_t>(x & ~1);
  const auto even_y = static_cast<int16_t>(y & ~1);
  if (const int rc = HmiGraphicDrawText(canvas, static_cast<int16_t>(even_x / 2), static_cast<int16_t>(even_y / 2),
                                        text, len);
      rc != 0)
    return rc;
  if (canvas == nullptr || canvas->bm == nullptr || canvas->depth != 1) return 0;
  // Enlarge in place from the bottom up: row r of the upper half becomes
  // rows 2r and 2r + 1, each bit two bits.
  HmiCanv& c = *canvas;
  // The row is read whole before it is written, because row 0 is enlarged onto itself.
  std::vector<Color> row(static_cast<std::size_t>(c.w));
  // With h 64, row 31 fills rows 62 and 63 first. Going down from row 0 would overwrite rows not
  // yet read. The whole upper left quarter is enlarged, including anything drawn there earlier.
  for (int r = c.h / 2 - 1; r >= 0; --r) {
    for (int col = 0; col < c.w; ++col) row[static_cast<std::size_t>(col)] = zuk::terminal::get_pixel(c, col / 2, r);
    for (int t = 2 * r; t <= 2 * r + 1; ++t)
      for (int col = 0; col < c.w; ++col) zuk::terminal::set_pixel(c, col, t, row[static_cast<std::size_t>(col)]);
  }
  return 0;
}
