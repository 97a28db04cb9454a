// The touch-screen channel, on the shared display channel.
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/terminal/async/async_channels.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "utils/common/byte_order.h"

namespace {

// Kinds of event that are no touch of their own: kind 2, and a release,
// which ends the touch its press already reported. A release taken for a
// touch would tap the next screen at the corner.
constexpr std::uint16_t kTouchEventNotResult = 2;
bool is_touch_result(std::uint16_t kind) { return kind != kTouchEventNotResult && kind != HMI_TOUCH_EV_UP; }

bool has_touchscreen() { return (terminal_info.capabilities & HW_TOUCHSCREEN) != 0; }

int tch_ensure_open(async_per_obj* self) {
  if (async_glob().tch.opened) return 0;
  if (const int rc = tch_open(self); rc != 0) return rc;
  return 0;
}

}  // namespace

int tch_open(async_per_obj*) {
  auto& t = async_glob().tch;
  if (t.opened || !has_touchscreen()) return 0;
  if (open_display_channel(1) != 0) return ASYNC_ERR_OPEN;
  t.opened = true;
  return 0;
}

void tch_close(async_per_obj*) {
  auto& t = async_glob().tch;
  if (t.opened) close_display_channel();
  t.opened = false;
}

int tch_req(async_per_obj* self) {
  if (const int rc = tch_ensure_open(self); rc != 0) return rc;
  if (!async_glob().tch.opened) return 0;
  const int rc = hmiTouchCoordReq(get_display_channel());
  if (rc == 0 || rc == RET_RUNNING) return ASYNC_PENDING;
  if (rc == ERR_BUSY) return ASYNC_REQ_BUSY;
  return ASYNC_ERR;
}

int tch_get(async_per_obj* self, async_res* res) {
  if (const int rc = tch_ensure_open(self); rc != 0) return rc;
  if (!async_glob().tch.opened) return 0;
  std::uint8_t result[HMI_TOUCH_COORD_RESULT_SIZE] = {};
  const int rc = zuk::terminal::touch_platform().result_get(get_display_channel(), HMI_TOUCH_COORD_RESULT_SIZE, result);
  if (rc == RET_RUNNING) return ASYNC_PENDING;
  if (rc != 0) return ASYNC_ERR;
  if (!is_touch_result(zuk::le::read16(result, 4))) return ASYNC_GET_CONSUMED;
  res->type = ASYNC_RES_TOUCH;
  res->data.coord.x = static_cast<std::int16_t>(zuk::le::read16(result, 6));
  res->data.coord.y = static_cast<std::int16_t>(zuk::le::read16(result, 8));
  return ASYNC_GET_RESULT;
}

int tch_cancel(async_per_obj* self) {
  if (async_glob().tch.opened && hmiCancel(get_display_channel()) != 0) return ASYNC_ERR;
  self->need_req = 1;
  return 0;
}

std::uint32_t tch_wait_mask(async_per_obj*) { return 4; }
