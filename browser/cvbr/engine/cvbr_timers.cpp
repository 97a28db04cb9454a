// The browser's eight timers: what each is armed with and what its expiry
// does, the backlight and the watchdog's idle handling.
#include "browser/cvbr/engine/cvbr_timers.h"

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_focus.h"
#include "browser/cvbr/engine/cvbr_internal.h"
#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/cvbr/idle_state.h"
#include "browser/cvbr/scheduler.h"
#include "browser/cvbr/sys_key.h"
#include "browser/http/cache.h"
#include "browser/http/http_client.h"
#include "browser/rnm/rnm.h"
#include "peripherals/audio/audio.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/idlemode/idle_mode.h"
#include "utils/common/common_globals.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib_errors.h"

namespace {

// Timer units are hundredths of a second, as the factor 100 in backlight_on shows: the blink comes
// every half second, the scheduler check every 40 seconds and the cache check every 2 minutes.
constexpr uint32_t kBlinkTimeout = 50;
constexpr uint32_t kSchedulerTimeout = 4000;
constexpr uint32_t kCacheTimeout = 12000;
constexpr int32_t kBacklightDefaultSeconds = 5;
constexpr int32_t kBacklightMaxLevel = 100;
// Given to timer_on to restart a timer with the time-out it already has.
constexpr uint32_t kKeepTimeout = 0xFFFFFFFF;

// exit_idle moves to busy and CvbrEnterIdleState to idle. Disabled is set when no time-out is
// configured, and both functions then leave the state alone.
enum watchdog_states : uint8_t {
  WATCHDOG_NOT_STARTED = 0,
  WATCHDOG_IDLE = 1,
  WATCHDOG_BUSY = 2,
  WATCHDOG_DISABLED = 3,
};

// The platform is told only on the change to busy, but the watchdog is restarted on every call
// that gets this far, so continued activity keeps putting off its expiry.
void exit_idle() {
  if (Do_Not_Restart_The_Browser == 1 || cvbr_context.watchdog_state == WATCHDOG_DISABLED) return;
  if (cvbr_context.watchdog_state != WATCHDOG_BUSY) {
    cvbr_context.watchdog_state = WATCHDOG_BUSY;
    (void)IdleModeSet(0);  // only tells the platform: always 0
  }
  timer_on(&cvbr_context.watchdog_timer, kKeepTimeout);
}

// Only the stop key matters here: it leaves a flag in the context for the run to find. The answer
// is 0 for every key.
int sys_key(int key) {
  if (key == CVBR_KEY_STOP) cvbr_context.canceled_by_user = 1;
  return 0;
}

}  // namespace

// Only prepares the timers; timers_load gives them their time-outs and has to come afterwards.
void timers_initialize() {
  timers_init();
  for (timer* t : {&cvbr_context.scr_timer, &cvbr_context.scr_idle_timer, &cvbr_context.backlight_timer,
                   &cvbr_context.blink_timer, &cvbr_context.inactivity_beep_timer,
                   &cvbr_context.watchdog_timer, &cvbr_context.scheduler_timer, &cvbr_context.cache_timer})
    single_timer_init(t);
}

int timers_load() {
  // The lower layers reach the run's flags and the watchdog through these.
  cvbr_exit_idle_entry.install(exit_idle);
  cvbr_sys_key_entry.install(sys_key);
  cvbr_install_scheduler_sources();

  // A time-out of 0 means none yet: backlight_on, for instance, supplies the real one when it
  // starts this timer.
  timer_add(&cvbr_context.backlight_timer, 0);
  timer_add(&cvbr_context.scr_timer, 0);
  timer_add(&cvbr_context.scr_idle_timer, 0);
  timer_add(&cvbr_context.blink_timer, kBlinkTimeout);
  timer_add(&cvbr_context.inactivity_beep_timer, 0);
  timer_add(&cvbr_context.scheduler_timer, kSchedulerTimeout);
  timer_add(&cvbr_context.cache_timer, kCacheTimeout);
  // A blank terminal has not declared it yet: it runs without a watchdog
  // rather than failing to power on.
  const auto watchdog = cvbr_var_int(system_scope, "cvbr.watchdog.timeout");
  // Only an absent variable is tolerated. Another read error fails the load, with the seven timers
  // above already added.
  if (!watchdog && watchdog.error() != VARLIB_ERR_ABSENT) return CVBR_ERR_VARLIB;
  // Taken as it is, in timer units, unlike the other time-outs in seconds.
  if (watchdog && *watchdog != 0)
    timer_add(&cvbr_context.watchdog_timer, static_cast<uint32_t>(*watchdog));
  else
    cvbr_context.watchdog_state = WATCHDOG_DISABLED;
  return 0;
}

// The checks run in a fixed order and the first one with a result ends the call, so the timers
// after it wait for the next call. Without a result, an error pending in cvbr_err decides the
// answer.
cvbr::Step check_timers(const valref** link) {
  if (timer_check(&cvbr_context.backlight_timer) != 0) {
    if (const int rc = backlight_off(); rc < 0) return zuk::Error{rc};
  }
  // A caller that passes no link leaves this timer unchecked, so its expiry is not consumed here.
  if (link != nullptr && timer_check(&cvbr_context.scr_idle_timer) != 0) {
    if (cvbr_context.exit_by_to) return cvbr::Outcome::exit;
    *link = cvbr_context.to_uri;
    return cvbr::Outcome::reset;
  }
  // The expiry is handled as if a time-out key had been pressed. While scr_wait_flag is set, a
  // negative time-out from the renderer counts as an expiry too.
  if (timer_check(&cvbr_context.scr_timer) != 0 ||
      (cvbr_context.scr_wait_flag && cvbr_context.rnm != nullptr && RnmGetTimeout(cvbr_context.rnm) < 0))
    return cvbr::step_of(process_key(CVBR_KEY_TIMEOUT));
  if (timer_check(&cvbr_context.inactivity_beep_timer) != 0) {
    TRACE(MAIN_APP, "Inactivity beep");
    audio_sound(INACTIVITY_BEEP);
  }
  if (timer_check(&cvbr_context.blink_timer) != 0) {
    if (const int rc = cvbr_focus_blink(cvbr_context.focus); rc < 0) return zuk::Error{rc};
  }
  // This only asks for the idle state; the remaining timers are still checked in the same call.
  if (timer_check(&cvbr_context.watchdog_timer) != 0 && cvbr_context.watchdog_state != WATCHDOG_DISABLED)
    set_state(CVBR_ST_IDLE);
  if (timer_check(&cvbr_context.scheduler_timer) != 0) {
    // Scheduler and cache failures are recorded instead of returned, so one failing does not keep
    // the other from running; the last line reports what is pending.
    if (const int rc = schdl_check(); rc < 0) cvbr_exception_reason(CVBR_ERR_SCHEDULER, rc, __LINE__);
  }
  if (timer_check(&cvbr_context.cache_timer) != 0) {
    if (const int rc = cache_hashmac_verify(); rc < 0) cvbr_exception(rc, __LINE__);
  }
  return cvbr::step_of(cvbr_err_pending());
}

// Restarts the countdowns that measure inactivity, each from its full time-out. The beep also
// needs its flag to be set.
void reset_idle_timer() {
  // A time-out of 0 means none: such a timer stays off rather than expiring
  // at the next tick.
  if (cvbr_context.scr_idle_timer.timeout != 0) timer_on(&cvbr_context.scr_idle_timer, kKeepTimeout);
  if (cvbr_context.inactivity_beep && cvbr_context.inactivity_beep_timer.timeout != 0)
    timer_on(&cvbr_context.inactivity_beep_timer, kKeepTimeout);
}

int backlight_on() {
  const auto seconds = cvbr_var_int(system_scope, "cvbr.backlight.timeout");
  // Seconds become timer units here: the default of 5, used when the variable cannot be read, arms
  // the timer with 500. It is armed before the level is set, so it runs even if that fails.
  timer_on(&cvbr_context.backlight_timer,
           static_cast<uint32_t>((seconds ? *seconds : kBacklightDefaultSeconds) * 100));
  const auto strength = cvbr_var_int(system_scope, "cvbr.backlight.off_strength");
  const int32_t level = strength && *strength >= 0 && *strength <= kBacklightMaxLevel ? *strength : 0;
  if (HmiGraphicSetBacklightLevel(static_cast<uint32_t>(level)) < 0) return CVBR_ERR_BACKLIGHT;
  (void)IdleModeSet(0);  // only tells the platform: always 0
  return 0;
}

// Run by check_timers when the backlight timer expires. The platform is told of idle mode only
// once the level has been set.
int backlight_off() {
  if (HmiGraphicSetBacklightLevel(0) < 0) return CVBR_ERR_BACKLIGHT;
  (void)IdleModeSet(1);  // only tells the platform: always 0
  return 0;
}

// Does nothing when the watchdog is disabled or already idle. Otherwise the timer stays off until
// exit_idle starts it again.
void CvbrEnterIdleState() {
  if (cvbr_context.watchdog_state == WATCHDOG_DISABLED || cvbr_context.watchdog_state == WATCHDOG_IDLE)
    return;
  cvbr_context.watchdog_state = WATCHDOG_IDLE;
  timer_off(&cvbr_context.watchdog_timer);
  (void)IdleModeSet(1);  // only tells the platform: always 0
}
