// The thermal paper's raster: lines of 384 dots, most significant bit first,
// a set bit a black dot, handed one by one to the printer window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zuk::sim {

inline constexpr int kPrinterDots = 384;
inline constexpr std::size_t kPrinterLineBytes = kPrinterDots / 8;

// Renders `height` rows of `width` bytes each, enlarged mx times across and
// my times down, into raster lines for print_line. `startPosition` and the
// alignment (0 left, 1 centre, 2 right) place it in units of 8 dots; dots
// falling outside the paper on either side are dropped. `image` holds at
// least height x width bytes.
void print_image(std::span<const std::uint8_t> image, std::uint32_t height, std::uint32_t width,
                 std::int32_t startPosition, int align, int mx, int my);

}  // namespace zuk::sim
