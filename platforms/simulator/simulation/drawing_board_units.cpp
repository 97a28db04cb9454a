/*
 * Turns stored pen samples into the 4-byte records given to the caller. Samples are first pulled
 * back to the widget's left and top edges with clip_to_widget, and encode_raw4 then scales each
 * one to board units and packs it with its flags into two 16-bit words. The arithmetic is in
 * 64-bit integers, and no state is kept between calls.
 */
#include "platforms/simulator/simulation/drawing_board_units.h"

#include <algorithm>

#include "utils/common/byte_order.h"

namespace zuk::sim {

namespace {

// num / den rounded half away from zero, in integers so that exact halves
// (a factor of 6.4 makes many) round the same on every machine.
std::int64_t round_div(std::int64_t num, std::int64_t den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  // Adding half the divisor before dividing rounds the magnitude, and the sign goes back on
  // afterwards: -5 / 2 gives (10 + 2) / 4 = 3, so -3.
  const std::int64_t q = (2 * (num < 0 ? -num : num) + den) / (2 * den);
  return num < 0 ? -q : q;
}

// Pixels beyond any display are cut, so that no product overflows.
std::int64_t scaled(std::int64_t v, std::int64_t num, std::int64_t den) {
  constexpr std::int64_t kFar = std::int64_t{1} << 24;
  return round_div(std::clamp(v, -kFar, kFar) * num, den);
}

int to_sample(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX)); }

// The mask keeps a coordinate out of the flag bits above it; negative values become 0.
std::uint16_t low12(std::int64_t v) { return static_cast<std::uint16_t>((v < 0 ? 0 : v) & 0x0FFF); }

constexpr std::uint16_t kAlways = 0x8000;
constexpr std::uint16_t kInBox = 0x4000;
constexpr std::uint16_t kPenDown = 0x2000;

}  // namespace

// The left and top edges belong to the box, the right and bottom ones do not: x 10 with width 5
// holds 10 to 14.
bool box_contains(const hmiWndPosition_t& box, std::int64_t x, std::int64_t y) {
  const std::int64_t left = box.x;
  const std::int64_t top = box.y;
  return x >= left && x < left + box.width && y >= top && y < top + box.height;
}

// The sample before has already been moved when it serves as the start of the stroke. From (10,
// 10) to (20, -10) the crossing is x = 10 - (10 * 10 / -20) = 15, so the sample becomes (15, 0).
void clip_to_widget(std::vector<BoardSample>& samples) {
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const BoardSample& prev = samples[i - 1];
    BoardSample& s = samples[i];
    const std::int64_t px = prev.x;
    const std::int64_t py = prev.y;
    if (s.y < 0) {
      // A stroke along the edge has no crossing to move to.
      if (s.x != prev.x && s.y != prev.y) s.x = to_sample(px - round_div(py * (s.x - px), s.y - py));
      s.y = 0;
    }
    if (s.x < 0) {
      if (s.y != prev.y && s.x != prev.x) s.y = to_sample(py - round_div(px * (s.y - py), s.x - px));
      s.x = 0;
    }
  }
}

// At 6.4 units a pixel, sample (15, 30) in a box at (10, 20), 100 wide and 50 high, has x 96 - 64
// = 32 and y 448 - 192 = 256, giving the words 0xE020 and 0x0100. A lift is 0x8000 and 0.
void encode_raw4(const BoardSample& sample, const hmiWndPosition_t& box, const BoardScale& scale,
                 std::span<std::uint8_t> out) {
  std::uint16_t first = kAlways;
  std::uint16_t second = 0;
  if (sample.down) {
    const std::int64_t x = scaled(sample.x, scale.x_num, scale.x_den);
    const std::int64_t y = scaled(sample.y, scale.y_num, scale.y_den);
    if (box_contains(box, sample.x, sample.y)) {
      const std::int64_t bottom =
          scaled(box.y, scale.y_num, scale.y_den) + scaled(box.height, scale.y_num, scale.y_den);
      first = static_cast<std::uint16_t>(first | kInBox | kPenDown | low12(x - scaled(box.x, scale.x_num, scale.x_den)));
      second = low12(bottom - y);
    } else {
      // Outside the box the position is measured from the display's top left corner, and the
      // missing kInBox flag tells the reader so.
      first = static_cast<std::uint16_t>(first | kPenDown | low12(x));
      second = low12(y);
    }
  }
  zuk::le::write16(out, 0, first);
  zuk::le::write16(out, 2, second);
}

}  // namespace zuk::sim
