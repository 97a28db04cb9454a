// The display, keyboard and touch handles and the two display channels.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

#include "platforms/simulator/simulation/api/hmi.h"

namespace zuk::sim {

// A handle's pending request; touch coordinates and the drawing board
// combine.
enum ChannelReq_t : int {
  NoReq = 0,
  KbdKeyReq = 1,
  TouchScrCoordReq = 2,
  TouchScrCalibReq = 4,
  DrawingBoardReq = 8,
  TouchScrCoordAndDrawingBoardReq = 10,
};

struct hmi_handle {
  int open = 0;
  int reqType = NoReq;  // ChannelReq_t bits
  int chanId = -1;      // 0 once opened
  std::uint32_t subChannels = 0;
};

struct touch_scr_coord {
  std::uint16_t x;  // widget pixels
  std::uint16_t y;
  int ev;  // 1 pressed, 0 released
};

// Channel 0 is the merchant's main screen, 1 the customer's.
struct hmi_channel {
  int open = 0;
  std::uint8_t center = 0;  // auto-centring of alphanumeric text
  hmiOutputConfig_t config{};
  std::deque<std::uint8_t> keys;
  // When a cancel last emptied `keys`: a key pressed before then that the
  // windows hand on only now would have been emptied with them.
  std::chrono::steady_clock::time_point keys_cleared_at{};
  void empty_keys() {
    keys.clear();
    keys_cleared_at = std::chrono::steady_clock::now();
  }
  std::deque<touch_scr_coord> touches;
  hmiADConfig_t ADconfig{0, 6};
  Canvas canvas{};  // the built-in canvas over `memory`
  GC gc{};          // the built-in graphic context
  std::vector<std::uint8_t> memory;  // pixel memory, sized for every mode of the screen
};

inline constexpr std::size_t kHmiChannels = 2;

struct HmiState {
  std::array<hmi_handle, HMI_HANDLE_COUNT> handle_info{};
  std::array<hmi_channel, kHmiChannels> channels{};
  hmiDynamicConfigResolution resolution{1536, 1536};
  int touch_scr_last_ev = HMI_TOUCH_EV_CAL_START;  // the next calibration event
  int touchAutoCoordReq = 0;

  HmiState() { reset(); }
  void reset();
};

HmiState& hmi_state();

// The handle's record when it is open, else null.
hmi_handle* open_handle(std::uint32_t handle);

// The display check: ERR_INVALID_HANDLE for a handle not open,
// ERR_SYS_RESOURCE_PB without the display; else 0 and the channel.
std::int16_t display_channel(std::uint32_t handle, hmi_channel*& channel);

// The channel's current canvas, never null once the display started.
Canvas* current_canvas(hmi_channel& channel);

}  // namespace zuk::sim
