// The display's state and the shared display channel: one platform channel
// opened by reference count for the display wrappers, the touch screen and
// the signature capture.
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/hmi.h"

// Width and height in pixels: the reference of percentage widths and heights.
extern int32_t g_HmiDisplayResolutionX;
extern int32_t g_HmiDisplayResolutionY;
// Number of colours: 2 or 256 (0 before HmiGraphicInitAll).
extern int g_HmiDispColors;
// The platform's graphic context of the display; null until HmiGraphicInitAll.
extern GC* g_HmiGraphicContext;
extern hmiBpp_t g_HmiCurrentColorDepth;
extern uint32_t g_HmiTouchscreenResolutionX;
extern uint32_t g_HmiTouchscreenResolutionY;

struct display_handle {
  uint32_t handle = 0;  // 0 when closed
  int refcnt = 0;
  bool tchscr = false;  // opened with the touch screen
  int16_t capab = -1;   // bit 0 pen, bit 1 finger; -1 until read
  hmiTouchSource_t touch_source = HMI_TOUCH_SOURCE_FINGER;
};
extern display_handle g_display_handle;

// 0 or the platform's error (the channel then stays closed).
int open_display_channel(int tchscr);
// 0 or hmiClose's result.
int close_display_channel();
uint32_t get_display_channel();
int check_display_channel();
int touch_configure();
// As the signature capture wants it: finger 3, pen 2, pen and finger 1.
int get_touchscreen_source();

// 0, or -34660 when the channel cannot be opened.
int HmiDisplayOpen(int touchscreenIsPresent);
void HmiDisplayClose();

namespace zuk::terminal {

// The touch-screen calls the display layer makes, replaceable by tests for
// screens the simulation does not have (pen, fewer calibration points).
struct TouchPlatform {
  int16_t (*config_read)(uint32_t handle, hmiTouchConfig_t* config);
  int16_t (*result_get)(uint32_t handle, uint32_t length, void* result);
};
// Installs `calls` (null: the platform's) and returns the previous ones.
const TouchPlatform* touch_platform_set(const TouchPlatform* calls);
const TouchPlatform& touch_platform();

}  // namespace zuk::terminal
