/*
 * Keeps the display's global state and shares one platform channel among its users by reference
 * count. The first open_display_channel opens the channel and the last close_display_channel
 * closes it; a request with a different touch setting reopens it and carries the count over.
 * Opening with touch also runs touch_configure, which works out the pen or finger source from what
 * the platform reports.
 */
#include "platforms/terminal/hmiopt/hmi_display.h"

#include "platforms/terminal/hmiopt/hmi_progbar.h"
#include "utils/common/module_state.h"
#include "utils/common/pw_error_codes.h"

int32_t g_HmiDisplayResolutionX = 0;
int32_t g_HmiDisplayResolutionY = 0;
int g_HmiDispColors = 0;
GC* g_HmiGraphicContext = nullptr;
hmiBpp_t g_HmiCurrentColorDepth = HMI_BPP_1;
uint32_t g_HmiTouchscreenResolutionX = 0;
uint32_t g_HmiTouchscreenResolutionY = 0;
display_handle g_display_handle;

namespace {

constexpr zuk::terminal::TouchPlatform kPlatformTouch{hmiTouchConfigRead, hmiResultGet};
const zuk::terminal::TouchPlatform* touch_calls = &kPlatformTouch;

// Puts the state back to its starting values; a variable added above needs a line here, or it
// would outlive a reset.
const zuk::StateReset reset_hmi_display{"hmi_display", [] {
                                          g_HmiDisplayResolutionX = 0;
                                          g_HmiDisplayResolutionY = 0;
                                          g_HmiDispColors = 0;
                                          g_HmiGraphicContext = nullptr;
                                          g_HmiCurrentColorDepth = HMI_BPP_1;
                                          g_HmiTouchscreenResolutionX = 0;
                                          g_HmiTouchscreenResolutionY = 0;
                                          g_display_handle = display_handle{};
                                          touch_calls = &kPlatformTouch;
                                        }};

// Leaves refcnt at 0 for open_display_channel to set; after a failure the handle is 0.
int open_platform_channel(bool tchscr) {
  display_handle& d = g_display_handle;
  d.refcnt = 0;
  const int rc = hmiOpenShared("DEFAULT", &d.handle, tchscr ? HMI_CH_DISPLAY | HMI_CH_TOUCH : HMI_CH_DISPLAY, nullptr);
  if (rc != 0) {
    d.handle = 0;
    return rc;
  }
  d.tchscr = tchscr;
  if (tchscr) {
    // A channel whose touch setup fails is closed again, and the caller gets the touch error.
    if (const int trc = touch_configure(); trc != 0) {
      hmiClose(d.handle);
      d.handle = 0;
      return trc;
    }
  }
  return 0;
}

}  // namespace

namespace zuk::terminal {

// Only the pointer is kept, so `calls` must live for as long as it is installed.
const TouchPlatform* touch_platform_set(const TouchPlatform* calls) {
  const TouchPlatform* previous = touch_calls;
  touch_calls = calls != nullptr ? calls : &kPlatformTouch;
  return previous;
}

const TouchPlatform& touch_platform() { return *touch_calls; }

}  // namespace zuk::terminal

int open_display_channel(int tchscr) {
  display_handle& d = g_display_handle;
  const bool touch = tchscr != 0;
  if (d.refcnt <= 0) {
    if (const int rc = open_platform_channel(touch); rc != 0) return rc;
  } else if (d.tchscr != touch) {
    // Setting the count to 1 makes close_display_channel really close. With two users and a third
    // asking for touch, kept is 2 and the count ends at 3. The handle may change, so users should
    // fetch it through get_display_channel each time.
    const int kept = d.refcnt;
    d.refcnt = 1;
    close_display_channel();
    const int rc = open_platform_channel(touch);
    // A failed reopening leaves the channel closed for everyone.
    d.refcnt = rc == 0 ? kept + 1 : 0;
    return rc;
  }
  ++d.refcnt;
  return 0;
}

int close_display_channel() {
  display_handle& d = g_display_handle;
  // A close without a matching open does nothing, and the count does not drop below 0.
  if (d.refcnt <= 0) return 0;
  if (--d.refcnt > 0) return 0;
  const int rc = hmiClose(d.handle);
  d.handle = 0;
  return rc;
}

uint32_t get_display_channel() { return g_display_handle.handle; }

int check_display_channel() { return g_display_handle.refcnt > 0 ? 1 : 0; }

int touch_configure() {
  display_handle& d = g_display_handle;
  hmiTouchConfig_t config{};
  // The capabilities are read once and kept across closing and reopening, until the module is
  // reset.
  if (d.capab == -1) {
    config.fields = 0x60;
    if (const int rc = zuk::terminal::touch_platform().config_read(d.handle, &config); rc != 0) return rc;
    d.capab = static_cast<int16_t>((config.isPenAvailable ? 1 : 0) | (config.isFingerAvailable ? 2 : 0));
  }
  // Cleared so that nothing from the capability read goes into the write.
  config = hmiTouchConfig_t{};
  config.fields = 0x1C;
  config.touchMode = HMI_TOUCH_MODE_SINGLE;
  config.touchUpEvent = 1;
  // Pen alone is 1, pen and finger 3; every other value, 0 included, selects finger.
  d.touch_source = d.capab == 1   ? HMI_TOUCH_SOURCE_PEN
                   : d.capab == 3 ? HMI_TOUCH_SOURCE_PEN_FINGER
                                  : HMI_TOUCH_SOURCE_FINGER;
  config.touchSource = d.touch_source;
  return hmiTouchConfigWrite(d.handle, &config);
}

int get_touchscreen_source() {
  switch (g_display_handle.touch_source) {
    case HMI_TOUCH_SOURCE_PEN:
      return 2;
    case HMI_TOUCH_SOURCE_PEN_FINGER:
      return 1;
    default:
      return 3;
  }
}

int HmiDisplayOpen(int touchscreenIsPresent) {
  // The platform's own error code is not passed on, and the progress bar is installed only after a
  // successful open.
  if (open_display_channel(touchscreenIsPresent) != 0) return HMI_ERR_FAILED;
  hmi_progbar_install();
  return 0;
}

void HmiDisplayClose() { close_display_channel(); }
