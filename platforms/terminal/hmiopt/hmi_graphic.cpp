#include "platforms/terminal/hmiopt/hmi_graphic.h"

#include "platforms/terminal/hmiopt/hmi_display.h"
#include "utils/common/module_state.h"
#include "utils/common/pw_error_codes.h"

// Assignable: tests stand in for the display that sets them.
Color COLOR_BLACK = 0;
Color COLOR_WHITE = 0;
Color COLOR_TRANSP = 0;

namespace {

const zuk::StateReset reset_hmi_colors{"hmi_colors", [] {
                                         COLOR_BLACK = 0;
                                         COLOR_WHITE = 0;
                                         COLOR_TRANSP = 0;
                                       }};

}  // namespace

int HmiGraphicGetColorDepth() {
  return g_HmiDispColors == 256 ? 8 : 1;
}

// No display channel is opened yet, so there is no palette to read.
int HmiGraphicGetPalette(int, HmiPalette*) {
  return HMI_ERR_FAILED;
}
