// Window objects that the window construction makes and the glue reads; all
// null (and the desktop empty) until the windows exist.
#pragma once

#include <cstdint>

class DisplayWidget;
class PrinterWidget;
class RiskManagmentHandler;

// The desktop size, taken when the windows are built.
struct sys_rt_info {
  std::int32_t smaxx;
  std::int32_t smaxy;
};

// Display widgets by display channel: 0 merchant, 1 customer (never shown).
extern DisplayWidget* displays[2];
// The printer window, null when the model has no printer.
extern PrinterWidget* printWidget;
extern RiskManagmentHandler* risk_mgmt;
extern sys_rt_info sinfo;
