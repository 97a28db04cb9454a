// The drawing board's samples as the board keeps them (display widget
// pixels) and as it gives them out (board units, 4 bytes each).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platforms/simulator/simulation/api/hmi.h"

namespace zuk::sim {

// A pen-down sample, or the pen-up marker (0, 0) of a lift. A drag beyond
// the widget's left or top edge leaves negative coordinates.
struct BoardSample {
  int x;
  int y;
  bool down;
};

// Board units a pixel: x_num / x_den across, y_num / y_den down.
struct BoardScale {
  std::int64_t x_num;
  std::int64_t x_den;
  std::int64_t y_num;
  std::int64_t y_den;
};

// The box holds (x, y), its edges included.
bool box_contains(const hmiWndPosition_t& box, std::int64_t x, std::int64_t y);

// Moves every sample but the first that lies beyond the left or top edge to
// where the stroke from the sample before crosses that edge.
void clip_to_widget(std::vector<BoardSample>& samples);

// Writes one sample in the raw 4-byte format: x with its flags, then y
// measured upwards from the bottom of the box when the sample lies in it.
void encode_raw4(const BoardSample& sample, const hmiWndPosition_t& box, const BoardScale& scale,
                 std::span<std::uint8_t> out);

}  // namespace zuk::sim
