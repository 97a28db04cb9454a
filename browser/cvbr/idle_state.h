// Idle handling of the browser's watchdog. The gateway framing leaves idle
// mode before each exchange, so that the platform does not save power while
// a reply is awaited.
#pragma once

#include "utils/common/entry.h"

// The watchdog lives in the engine, above the framing: the engine installs
// its handling at power-on. Before that there is no watchdog: nothing to
// leave.
extern zuk::Entry<void()> cvbr_exit_idle_entry;

// Leaves idle mode and restarts the watchdog.
void CvbrExitIdleState();
