#include "platforms/terminal/hmiopt/hmi_display.h"

#include "utils/common/module_state.h"

int32_t g_HmiDisplayResolutionX = 0;
int32_t g_HmiDisplayResolutionY = 0;
int g_HmiDispColors = 0;

namespace {

const zuk::StateReset reset_hmi_display{"hmi_display", [] {
                                          g_HmiDisplayResolutionX = 0;
                                          g_HmiDisplayResolutionY = 0;
                                          g_HmiDispColors = 0;
                                        }};

}  // namespace
