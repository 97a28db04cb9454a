// The header before a stored signature's one-bit image: the renderer's blank
// box and the engine's captured signature both start with it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "utils/common/byte_order.h"

namespace zuk::rnm {

// Version 0, width and height little-endian, then the depth: one bit a pixel.
inline constexpr std::size_t kSignHeader = 6;

constexpr std::array<std::uint8_t, kSignHeader> sign_header(std::uint16_t w, std::uint16_t h) {
  std::array<std::uint8_t, kSignHeader> head{};
  zuk::le::write16(head, 1, w);
  zuk::le::write16(head, 3, h);
  head[5] = 1;
  return head;
}
static_assert(sign_header(0x0102, 0x0304) == std::array<std::uint8_t, kSignHeader>{0, 0x02, 0x01, 0x04, 0x03, 1});

}  // namespace zuk::rnm
