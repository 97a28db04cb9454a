// The check boxes' and radio buttons' built-in icons (12 x 13), indexed by
// checked + 2 x focused + 4 x radio: 1-bit rows for monochrome screens and
// palette indexes for colour ones.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zuk::rnm {

inline constexpr int16_t ICON_WIDTH = 12;
inline constexpr int16_t ICON_HEIGHT = 13;
inline constexpr std::size_t ICON_MONO_SIZE = 26;
inline constexpr std::size_t ICON_COLOR_SIZE = 156;
// The pixel value of an icon's own background.
inline constexpr uint8_t ICON_MONO_BACKGROUND = 0;

extern const std::array<std::array<uint8_t, ICON_MONO_SIZE>, 8> icons_mono;
extern const std::array<std::array<uint8_t, ICON_COLOR_SIZE>, 8> icons_color;

}  // namespace zuk::rnm
