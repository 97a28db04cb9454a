// The touch screen's calibration: the platform reports which point it wants
// touched next; each is shown as a small cross on a white screen.
#include <algorithm>

#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "utils/common/byte_order.h"
#include "utils/common/errors.h"
#include "utils/common/module_state.h"
#include "utils/common/pw_error_codes.h"

namespace {

// Calibration is a dialogue driven by events: the backlight is set to 100, the touch configuration
// is read, the request is started, and each accepted event either draws the next cross or ends the
// loop with a result. The points drawn come from the configuration read before the start. The pen
// and finger capabilities are kept here between calls, -1 meaning not read yet.
int16_t stat_capabilities = -1;

const zuk::StateReset reset_touch_calib{"hmi_touch_calib", [] { stat_capabilities = -1; }};

int get_touch_capabilities() {
  if (stat_capabilities == -1) {
    hmiTouchConfig_t config{};
    config.fields = 0x60;
    // A failed read leaves -1 in place, so the next call asks again.
    if (zuk::terminal::touch_platform().config_read(get_display_channel(), &config) != 0) return HMI_ERR_FAILED;
    // Bit 0 stands for the pen and bit 1 for the finger: both together give 3.
    stat_capabilities = static_cast<int16_t>((config.isPenAvailable ? 1 : 0) | (config.isFingerAvailable ? 2 : 0));
  }
  return stat_capabilities;
}

int draw_point(const hmiTouchPoint_t& p) {
  const uint32_t h = get_display_channel();
  // At least 1, because std::clamp below needs an upper bound that is not under its lower bound of
  // 0.
  const int w = std::max(g_HmiDisplayResolutionX, 1);
  const int hh = std::max(g_HmiDisplayResolutionY, 1);
  // Wipes the whole screen, so the previous cross is gone before the next one appears.
  hmiGraphicPixelFill(h, 0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(hh), COLOR_WHITE, 0);
  const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
  const int offsets[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const auto& o : offsets) {
    // Arms that would leave the screen land on its edge: for x = 0 the left arm falls on the
    // centre pixel.
    const int px = std::clamp(x + o[0], 0, w - 1);
    const int py = std::clamp(y + o[1], 0, hh - 1);
    hmiGraphicPixelSet(h, static_cast<uint32_t>(px), static_cast<uint32_t>(py), COLOR_BLACK, 0);
  }
  return hmiGraphicWrite(h);
}

}  // namespace

int HmiTouchCalibrate() {
  const uint32_t h = get_display_channel();
  hmiOutputConfig_t out{};
  out.fields = HMI_OUTPUT_CONFIG_BACKLIGHT;
  if (const int rc = hmiOutputConfigRead(h, &out); rc != 0) {
    cvbr_errlow(rc);
    return HMI_ERR_FAILED;
  }
  // Set again after the read, so that the write names just the backlight whatever the read left in
  // the mask.
  out.fields = HMI_OUTPUT_CONFIG_BACKLIGHT;
  out.backlight = 100;
  if (hmiOutputConfigWrite(h, &out) != 0) return HMI_ERR_FAILED;
  hmiTouchConfig_t touch{};
  touch.fields = 0x200;
  if (zuk::terminal::touch_platform().config_read(h, &touch) != 0) return HMI_ERR_FAILED;
  const int capab = get_touch_capabilities();
  if (capab < 0) return capab;
  hmiCancel(h);
  const int started = hmiTouchCalibReq(h, (capab & 1) != 0 ? 1 : 0);
  // RET_RUNNING is a good start too: the outcome arrives through the events below.
  if (started != 0 && started != RET_RUNNING) return HMI_ERR_FAILED;

  // The events select indexes 0 to 3, so more than four points are of no use.
  const int count = std::min<int>(touch.numOfPoints, 4);
  int point = 0;
  for (;;) {
    const std::uint32_t events = psyPeripheralResultWait(HMI_WAIT, 1, 0);
    // The top bit, seen as a negative number, marks a failed wait.
    if (static_cast<int32_t>(events) < 0) return HMI_ERR_FAILED;
    if ((events & (1u << 25)) != 0 || (events & HMI_WAIT) == 0) continue;
    std::uint8_t result[HMI_TOUCH_CALIB_RESULT_SIZE] = {};
    const int got = zuk::terminal::touch_platform().result_get(h, sizeof result, result);
    // No result yet: wait for the next event.
    if (got == RET_RUNNING) continue;
    if (got != 0) return HMI_ERR_FAILED;
    // The result holds little-endian 16-bit words: the status at offset 0 and the event at offset
    // 4. A status other than 0 ends the calibration and goes to the caller unchanged.
    const auto status = static_cast<int16_t>(zuk::le::read16(result, 0));
    if (status != 0) return status;
    switch (zuk::le::read16(result, 4)) {
      // The start leaves index 0, the first cross. The event of point 1 then selects index 1, the
      // second cross, and so on; calibration point 4 goes back to index 0.
      case HMI_TOUCH_EV_CAL_START:
        break;
      case HMI_TOUCH_EV_CAL_PT1:
      case HMI_TOUCH_EV_VER_PT1:
        point = 1;
        break;
      case HMI_TOUCH_EV_CAL_PT2:
      case HMI_TOUCH_EV_VER_PT2:
        point = 2;
        break;
      case HMI_TOUCH_EV_CAL_PT3:
      case HMI_TOUCH_EV_VER_PT3:
        point = 3;
        break;
      case HMI_TOUCH_EV_CAL_PT4:
        point = 0;
        break;
      case HMI_TOUCH_EV_CAL_OK:
        return 0;
      default:
        return HMI_ERR_FAILED;
    }
    // With fewer points configured the index wraps: for a count of 3, index 3 becomes 0.
    if (point >= count) point = 0;
    draw_point(touch.calibPoints[point]);
  }
}
