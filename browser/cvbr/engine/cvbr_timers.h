// The browser's eight timers: arming, the checks after a peripheral wait,
// backlight and idle handling.
#pragma once

#include "browser/cvbr/engine/cvbr_outcome.h"

struct valref;

void timers_initialize();
// 0, or -32610 when "cvbr.watchdog.timeout" cannot be read.
int timers_load();
// Proceed; reset with the screen's time-out link in *link (only looked for
// when `link` is given); exit when that time-out ends the run; or a negative
// code.
cvbr::Step check_timers(const valref** link);
void reset_idle_timer();
int backlight_on();
int backlight_off();
void CvbrEnterIdleState();
// Gives the scheduler its settings reader and the service synchronisation.
void cvbr_install_scheduler_sources();
