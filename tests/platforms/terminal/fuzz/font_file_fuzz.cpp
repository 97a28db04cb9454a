// Any bytes as a font file: refused or read, never outside the input; a font
// that is read can measure and draw text on a small canvas.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platforms/simulator/simulation/api/hmi_op.h"
#include "platforms/simulator/simulation/optic_fonts.h"
#include "platforms/terminal/hmiopt/font_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto font = zuk::terminal::parse_font_file(std::span(data, size));
  if (!font) return 0;
  static constexpr short kSlot = 31;
  if (hmiOpDefineFont(kSlot, &font.value()->font) != 0) return 0;
  GC gc{};
  gc.foreground = 1;
  gc.fontId = kSlot;
  static char text[224];
  for (int i = 0; i < 224; ++i) text[i] = static_cast<char>(0x20 + i);
  TextExtent ext{};
  (void)hmiOpTextExtent(&gc, text, 224, &ext);
  static std::uint8_t pixels[32 * 32 / 8];
  Canvas canvas{32, 32, 1, 1, pixels};
  (void)hmiOpDrawText(&canvas, &gc, 0, 16, text, 224);
  // The slot must not keep pointing into the font freed on return.
  zuk::sim::optic_fonts().reset();
  return 0;
}
