/*
 * Keeps the single shared state of the handles and display channels, and the checks that lead to
 * it. A call's handle goes through open_handle to display_channel, which yields the channel, and
 * current_canvas then picks the canvas to draw on. A reset is also registered with StateReset.
 */
#include "platforms/simulator/simulation/hmi_state.h"

#include "utils/common/module_state.h"

namespace zuk::sim {

void HmiState::reset() {
  handle_info.fill(hmi_handle{});
  for (hmi_channel& ch : channels) {
    // Replacing the whole channel drops its memory together with the canvas that points into it.
    ch = hmi_channel{};
    ch.config.contrast = 100;
    ch.config.backlight = 100;
  }
  resolution = {1536, 1536};
  touch_scr_last_ev = HMI_TOUCH_EV_CAL_START;
  touchAutoCoordReq = 0;
}

HmiState& hmi_state() {
  static HmiState state;
  return state;
}

hmi_handle* open_handle(std::uint32_t handle) {
  if (handle >= HMI_HANDLE_COUNT) return nullptr;
  hmi_handle& h = hmi_state().handle_info[handle];
  return h.open ? &h : nullptr;
}

std::int16_t display_channel(std::uint32_t handle, hmi_channel*& channel) {
  const hmi_handle* h = open_handle(handle);
  if (h == nullptr) return ERR_INVALID_HANDLE;
  if ((h->subChannels & HMI_CH_DISPLAY) == 0) return ERR_SYS_RESOURCE_PB;
  channel = &hmi_state().channels[static_cast<std::size_t>(h->chanId)];
  return 0;
}

Canvas* current_canvas(hmi_channel& channel) {
  return channel.config.wcanvas != nullptr ? channel.config.wcanvas : &channel.canvas;
}

namespace {

const StateReset reset_hmi_state{"hmi_state", [] { hmi_state().reset(); }};

}  // namespace

}  // namespace zuk::sim
