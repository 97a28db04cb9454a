// Runs of pixels in a row of 1-bit pixels, most significant bit first: the
// whole bytes in one go, the partial bytes at either end masked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zuk {

// Sets (`ink`) or clears the bits [from, to) of `row`; nothing when from >= to.
inline void fill_bit_run(std::uint8_t* row, std::size_t from, std::size_t to, bool ink) {
  if (from >= to) return;
  const std::size_t first = from / 8;
  const std::size_t last = (to - 1) / 8;
  auto head = static_cast<std::uint8_t>(0xFFu >> (from % 8));
  const auto tail = static_cast<std::uint8_t>(0xFFu << (7 - (to - 1) % 8));
  auto apply = [row, ink](std::size_t at, std::uint8_t mask) {
    row[at] = ink ? static_cast<std::uint8_t>(row[at] | mask) : static_cast<std::uint8_t>(row[at] & ~mask);
  };
  if (first == last) {
    apply(first, static_cast<std::uint8_t>(head & tail));
    return;
  }
  apply(first, head);
  std::memset(row + first + 1, ink ? 0xFF : 0x00, last - first - 1);
  apply(last, tail);
}

}  // namespace zuk
