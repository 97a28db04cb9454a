// Image rows to raster lines.
#include "platforms/simulator/simulation/printer_raster.h"

#include <algorithm>
#include <array>

#include "platforms/simulator/gui/glue/sim_glue.h"

namespace zuk::sim {

namespace {

using RasterLine = std::array<std::uint8_t, kPrinterLineBytes>;

// The first byte of the image's rows on the line; wide images under centre
// or right alignment, and large starts, give a start off the paper.
std::int64_t start_byte(std::int64_t width, std::int64_t start, int align, std::int64_t mx) {
  std::int64_t p = 0;
  switch (align) {
    case 0:
      p = start;
      break;
    case 1:
      p = (static_cast<std::int64_t>(kPrinterLineBytes) - width * mx) / 2 - start * mx;
      break;
    case 2:
      p = static_cast<std::int64_t>(kPrinterLineBytes) - (width + start) * mx;
      break;
    default:
      break;
  }
  // Pulls an image that would start too far right back onto the paper;
  // the width counts in bytes here, as the printer has always done it.
  const std::int64_t overrun = 8 * p + width - kPrinterDots;
  if (overrun > 0) p -= (overrun + 7) / 8;
  return p;
}

// Sets the dots [from, from + count) that lie on the paper.
void set_dots(RasterLine& line, std::int64_t from, std::int64_t count) {
  const std::int64_t first = std::max<std::int64_t>(from, 0);
  const std::int64_t end = std::min<std::int64_t>(from + count, kPrinterDots);
  for (std::int64_t d = first; d < end; ++d)
    line[static_cast<std::size_t>(d / 8)] |= static_cast<std::uint8_t>(0x80u >> (d % 8));
}

}  // namespace

void print_image(std::span<const std::uint8_t> image, std::uint32_t height, std::uint32_t width,
                 std::int32_t startPosition, int align, int mx, int my) {
  const std::int64_t p = start_byte(width, startPosition, align, mx);
  RasterLine line{};
  for (std::size_t row = 0; row < height; ++row) {
    line.fill(0);
    std::int64_t pos = 8 * p;
    const auto bytes = image.subspan(row * width, width);
    for (const std::uint8_t byte : bytes) {
      if (pos >= kPrinterDots) break;
      for (unsigned bit = 0x80; bit != 0; bit >>= 1) {
        if ((byte & bit) != 0) set_dots(line, pos, mx);
        pos += mx;
      }
    }
    for (int copy = 0; copy < my; ++copy) print_line(line.data());
  }
}

}  // namespace zuk::sim
