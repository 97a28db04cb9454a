// The reader of the browser's font files (layout in font_file_format.h): a
// font description for the canvas library, with its own metrics, character
// table and glyphs.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platforms/simulator/simulation/api/hmi_op.h"
#include "utils/common/result.h"

namespace zuk::terminal {

// The font and everything it points into; not movable, as `font` holds
// pointers into the vectors.
struct LoadedFont {
  FontInfo font{};
  std::vector<CharMetrics> metrics;
  std::vector<CharInfo> chars;
  std::vector<std::uint8_t> glyphs;

  LoadedFont() = default;
  LoadedFont(const LoadedFont&) = delete;
  LoadedFont& operator=(const LoadedFont&) = delete;
};

// Largest font file read.
inline constexpr std::size_t kFontFileMax = 1u << 20;

// Reads a whole font file image. Anything short, long, inconsistent or
// pointing outside the file gives -34660; no byte outside `data` is read.
Result<std::unique_ptr<LoadedFont>> parse_font_file(std::span<const std::uint8_t> data);

}  // namespace zuk::terminal
