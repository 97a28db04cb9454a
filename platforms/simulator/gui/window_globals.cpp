/*
 * Defines the shared window globals, empty until the windows are built.
 */
#include "platforms/simulator/gui/window_globals.h"

DisplayWidget* displays[2] = {nullptr, nullptr};
PrinterWidget* printWidget = nullptr;
RiskManagmentHandler* risk_mgmt = nullptr;
sys_rt_info sinfo = {0, 0};
