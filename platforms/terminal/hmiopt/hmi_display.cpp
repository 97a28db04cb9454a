#include "platforms/terminal/hmiopt/hmi_display.h"

int32_t g_HmiDisplayResolutionX = 0;
int32_t g_HmiDisplayResolutionY = 0;
int g_HmiDispColors = 0;
