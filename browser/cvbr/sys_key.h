// The engine's handling of a system key (menu, cancel, keys a page declares).
#pragma once

#include "utils/common/entry.h"

// The run's flags live in the engine, above the system-key handler: the
// engine installs its handling at power-on. Before that no run is there to
// act on a key (0).
extern zuk::Entry<int(int)> cvbr_sys_key_entry;

// 0.
int CvbrSysKeyProcess(int key);
