// The browser's eight timers: arming, the checks after a peripheral wait,
// backlight and idle handling.
#pragma once

struct valref;

void timers_initialize();
// 0, or -32610 when "cvbr.watchdog.timeout" cannot be read.
int timers_load();
// 0; 3 with the time-out link in *link; 4 to exit; or a negative code.
int check_timers(const valref** link);
void reset_idle_timer();
int backlight_on();
int backlight_off();
void CvbrEnterIdleState();
// Gives the scheduler its settings reader and the service synchronisation.
void cvbr_install_scheduler_sources();
