#include "platforms/terminal/hmiopt/hmi_graphic.h"

#include "platforms/terminal/hmiopt/hmi_display.h"
#include "utils/common/pw_error_codes.h"

Color COLOR_BLACK = 0;
Color COLOR_WHITE = 0;
Color COLOR_TRANSP = 0;

int HmiGraphicGetColorDepth() {
  return g_HmiDispColors == 256 ? 8 : 1;
}

// No display channel is opened yet, so there is no palette to read.
int HmiGraphicGetPalette(int, HmiPalette*) {
  return HMI_ERR_FAILED;
}
