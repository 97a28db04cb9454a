// One-bit pictures as PNG files (greyscale, depth 1), for golden pictures of
// raster output: written by us, read back for the pixel-exact comparison.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zuk_test {

// Rows of (width + 7) / 8 bytes, most significant bit first, a set bit black.
struct MonoPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rows;

  bool operator==(const MonoPicture&) const = default;
};

std::vector<std::uint8_t> encode_mono_png(const MonoPicture& picture);

// Any one-bit greyscale PNG without interlacing; none for anything else.
std::optional<MonoPicture> decode_mono_png(std::span<const std::uint8_t> file);

}  // namespace zuk_test
