// The screen timers the browsing needs; backlight, blink, beep, watchdog,
// scheduler and cache checks are left to their own handling.
#include "browser/cvbr/engine/cvbr_timers.h"

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/http/http_post.h"
#include "browser/http/http_client.h"
#include "browser/http/http_init.h"
#include "browser/rnm/rnm.h"

void timers_initialize() {
  timers_init();
  for (timer* t : {&cvbr_context.scr_timer, &cvbr_context.scr_idle_timer, &cvbr_context.backlight_timer,
                   &cvbr_context.blink_timer, &cvbr_context.inactivity_beep_timer,
                   &cvbr_context.watchdog_timer, &cvbr_context.scheduler_timer, &cvbr_context.cache_timer})
    single_timer_init(t);
}

int timers_load() {
  timer_add(&cvbr_context.backlight_timer, 0);
  timer_add(&cvbr_context.scr_timer, 0);
  timer_add(&cvbr_context.scr_idle_timer, 0);
  timer_add(&cvbr_context.blink_timer, 50);
  timer_add(&cvbr_context.inactivity_beep_timer, 0);
  timer_add(&cvbr_context.scheduler_timer, 4000);
  timer_add(&cvbr_context.cache_timer, 12000);
  cvbr_context.watchdog_state = 3;
  return 0;
}

int check_timers(const valref** link) {
  if (link != nullptr && timer_check(&cvbr_context.scr_idle_timer) != 0) {
    if (cvbr_context.exit_by_to) return 4;
    *link = cvbr_context.to_uri;
    return 3;
  }
  if (timer_check(&cvbr_context.scr_timer) != 0 ||
      (cvbr_context.scr_wait_flag && RnmGetTimeout(cvbr_context.rnm) < 0))
    return process_key(255);
  return 0;
}

void reset_idle_timer() {
  // A time-out of 0 means none: such a timer stays off rather than expiring
  // at the next tick.
  if (cvbr_context.scr_idle_timer.timeout != 0) timer_on(&cvbr_context.scr_idle_timer, 0xFFFFFFFF);
  if (cvbr_context.inactivity_beep && cvbr_context.inactivity_beep_timer.timeout != 0)
    timer_on(&cvbr_context.inactivity_beep_timer, 0xFFFFFFFF);
}

int backlight_on() {
  return 0;
}

int backlight_off() {
  return 0;
}

void CvbrEnterIdleState() {}
