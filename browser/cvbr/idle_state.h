// Idle handling of the browser's watchdog. The gateway framing leaves idle
// mode before each exchange, so that the platform does not save power while
// a reply is awaited.
#pragma once

// Leaves idle mode. The browser's timers are not kept yet: nothing to leave.
void CvbrExitIdleState();
