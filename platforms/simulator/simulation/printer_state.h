// The printer's three channels, each immediate or deferred, with the queue
// of image requests a deferred channel holds until it is closed, and its
// paper, which the printer window's user takes out and puts back.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace zuk::sim {

// One queued image request, with its own copy of the pixels.
struct printer_task {
  std::uint32_t height = 0;
  std::uint32_t width = 0;  // bytes per row
  std::int32_t startPosition = 0;
  int align = 0;
  int multiply = 1;  // enlargement, both directions
  std::vector<std::uint8_t> image;
};

inline constexpr int kPrnImmediate = 0;
inline constexpr int kPrnDeferred = 1;

struct prn_channel {
  int open = 0;
  int type = kPrnImmediate;
  std::deque<printer_task> req_lh;  // oldest first
};

inline constexpr std::uint32_t kPrnChannels = 3;

struct PrinterState {
  std::array<prn_channel, kPrnChannels> channels{};
  // Without paper every print request answers PRN_ERR_OUT_OF_PAPER and
  // nothing reaches the window; a reset loads it again.
  bool paper = true;

  void reset() { *this = {}; }
};

PrinterState& printer_state();

// Whether the printer has paper, and taking it out (false) or putting it
// back (true), as the printer window does.
bool printer_has_paper();
void printer_set_paper(bool loaded);

// The open channel of `handle`, or null (ERR_INVALID_HANDLE for the caller).
prn_channel* open_printer_channel(std::uint32_t handle);

}  // namespace zuk::sim
