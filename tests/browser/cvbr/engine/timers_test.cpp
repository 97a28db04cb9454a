/*
 * Drives the browser's timers by hand and checks what their expiry leads to. A test arms a timer
 * in the shared cvbr_context, steps the counter once through expire(), and lets check_timers()
 * turn the expiry into an outcome, a wanted state, a link or a recorded error. Backlight results
 * are read back from the display, which therefore has to be open. Settings reach the timers
 * through variables in system_scope: the backlight ones are read at each backlight_on(), the
 * watchdog's at power-on.
 */
#include <gtest/gtest.h>

#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/cvbr/engine/cvbr_timers.h"
#include "browser/cvbr/idle_state.h"
#include "browser/cvbr/scheduler.h"
#include "browser/cvbr/sys_key.h"
#include "peripherals/audio/audio.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "tests/browser/cvbr/engine/engine_fixture.h"

namespace {

constexpr int kTimersRights = 31;

class TimersTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    power_on();
    // The display is open while the browser runs.
    ASSERT_EQ(HmiDisplayOpen(0), 0);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the display is closed while the browser still runs.
    HmiDisplayClose();
    EngineTest::TearDown();
  }

  // Powered on again with "cvbr.watchdog.timeout" declared.
  void power_on_with_watchdog(int32_t timeout) {
    // The watchdog setting takes effect only at power-on, so it is declared and committed first
    // and the browser restarted afterwards. The display is closed around the restart and opened
    // again, as SetUp left it.
    ASSERT_GE(VarlibAddToScope(system_scope, "cvbr.watchdog.timeout", TML_VAR_INT, &timeout, TML_VAR_INT,
                               kTimersRights, 0, nullptr),
              0);
    ASSERT_GE(VarlibCommit(system_scope), 0);
    HmiDisplayClose();
    ASSERT_EQ(CvbrTerminate(), 0);
    ASSERT_EQ(CvbrPowerOn(), 0);
    ASSERT_EQ(HmiDisplayOpen(0), 0);
  }

  static void declare_int(const char* name, int32_t value) {
    ASSERT_GE(
        VarlibAddToScope(system_scope, name, TML_VAR_INT, &value, TML_VAR_INT, kTimersRights, 0, nullptr), 0);
  }

  static uint32_t backlight_level() {
    hmiOutputConfig_t config{};
    config.fields = HMI_OUTPUT_CONFIG_BACKLIGHT;
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(hmiOutputConfigRead(get_display_channel(), &config), 0);
    return config.backlight;
  }

  // Makes `t` expire at the next step of the counter.
  static void expire(timer* t) {
    // Timers count in hundredths of a second (500 is 5 s), so 5 is short enough to run out within
    // one step.
    timer_on(t, 5);
    timers_step();
  }
};

TEST_F(TimersTest, BacklightLevelFromOffStrength) {
  EXPECT_EQ(backlight_on(), 0);
  EXPECT_EQ(backlight_level(), 0u);  // not declared
  struct Case {
    int32_t strength;
    uint32_t level;
  };
  declare_int("cvbr.backlight.off_strength", 0);
  // Levels up to 100 are taken as they are. Values outside the range are not clamped: 150 gives 0,
  // not 100, and so does -3.
  for (const Case c : {Case{40, 40}, Case{100, 100}, Case{150, 0}, Case{-3, 0}}) {
    set_int("cvbr.backlight.off_strength", c.strength);
    EXPECT_EQ(backlight_on(), 0);
    EXPECT_EQ(backlight_level(), c.level) << c.strength;
  }
  EXPECT_EQ(backlight_off(), 0);
  EXPECT_EQ(backlight_level(), 0u);
}

TEST_F(TimersTest, BacklightTimeoutInSeconds) {
  EXPECT_EQ(backlight_on(), 0);
  EXPECT_EQ(cvbr_context.backlight_timer.timeout, 500u);  // 5 s when not declared
  declare_int("cvbr.backlight.timeout", 12);
  EXPECT_EQ(backlight_on(), 0);
  // 12 s times 100 ticks; the variable is read anew by the second backlight_on().
  EXPECT_EQ(cvbr_context.backlight_timer.timeout, 1200u);
}

TEST_F(TimersTest, LoadedTimeouts) {
  // In hundredths of a second: half a second, 40 s and 2 minutes.
  EXPECT_EQ(cvbr_context.blink_timer.timeout, 50u);
  EXPECT_EQ(cvbr_context.scheduler_timer.timeout, 4000u);
  EXPECT_EQ(cvbr_context.cache_timer.timeout, 12000u);
  EXPECT_EQ(cvbr_context.watchdog_state, 3);  // not declared: no watchdog
}

TEST_F(TimersTest, WatchdogZeroIsDisabled) {
  power_on_with_watchdog(0);
  EXPECT_EQ(cvbr_context.watchdog_state, 3);
  // State 3 has to survive both idle transitions, otherwise leaving idle would start a watchdog
  // that was switched off.
  CvbrEnterIdleState();
  EXPECT_EQ(cvbr_context.watchdog_state, 3);
  CvbrExitIdleState();
  EXPECT_EQ(cvbr_context.watchdog_state, 3);
}

// Follows the watchdog through its states: 0 after power-on, 2 with the timer running once idle is
// left, 1 with the timer stopped while idle. A non-zero `stop` marks a running timer.
TEST_F(TimersTest, WatchdogTimeoutIsTakenAsItIs) {
  power_on_with_watchdog(700);
  EXPECT_EQ(cvbr_context.watchdog_timer.timeout, 700u);  // not multiplied by 100
  EXPECT_EQ(cvbr_context.watchdog_state, 0);
  CvbrExitIdleState();  // through the entry the framing calls
  EXPECT_EQ(cvbr_context.watchdog_state, 2);
  EXPECT_NE(cvbr_context.watchdog_timer.stop, 0u);
  CvbrEnterIdleState();
  EXPECT_EQ(cvbr_context.watchdog_state, 1);
  EXPECT_EQ(cvbr_context.watchdog_timer.stop, 0u);

  CvbrExitIdleState();
  // Set to something other than idle, so that the change made by the expiry shows. The outcome
  // stays proceed; only the wanted state sends the browser to idle.
  cvbr_context.state_wanted = CVBR_ST_KEY_WAIT;
  expire(&cvbr_context.watchdog_timer);
  EXPECT_TRUE(ended_in(check_timers(nullptr), cvbr::Outcome::proceed));
  EXPECT_EQ(cvbr_context.state_wanted, CVBR_ST_IDLE);
}

TEST_F(TimersTest, ScreenIdleExitsOrFollowsTheLink) {
  valref target = text_ref("#next");
  cvbr_context.to_uri = &target;
  struct Case {
    bool exit_by_to;
    cvbr::Outcome outcome;
  };
  for (const Case c : {Case{true, cvbr::Outcome::exit}, Case{false, cvbr::Outcome::reset}}) {
    cvbr_context.exit_by_to = c.exit_by_to ? 1 : 0;
    // Starts at null in each round: on exit it must stay so, and on reset it must point to the
    // very valref in to_uri, not to a copy.
    const valref* link = nullptr;
    expire(&cvbr_context.scr_idle_timer);
    EXPECT_TRUE(ended_in(check_timers(&link), c.outcome));
    EXPECT_EQ(link, c.exit_by_to ? nullptr : &target);
  }
  // Without a link out-parameter the screen-idle timer is not looked at.
  expire(&cvbr_context.scr_idle_timer);
  EXPECT_TRUE(ended_in(check_timers(nullptr), cvbr::Outcome::proceed));
}

TEST_F(TimersTest, BacklightGoesOffBeforeTheIdleTimeout) {
  declare_int("cvbr.backlight.off_strength", 60);
  ASSERT_EQ(backlight_on(), 0);
  ASSERT_EQ(backlight_level(), 60u);
  cvbr_context.exit_by_to = 1;
  // Armed before expire(), whose single step then runs out both timers. One check_timers() call
  // must switch the light off although the screen-idle timer ends it with exit.
  timer_on(&cvbr_context.backlight_timer, 5);
  expire(&cvbr_context.scr_idle_timer);
  const valref* link = nullptr;
  EXPECT_TRUE(ended_in(check_timers(&link), cvbr::Outcome::exit));
  EXPECT_EQ(backlight_level(), 0u);
}

TEST_F(TimersTest, InactivityBeepPlaysAndRestarts) {
  // The counter is global, so only the difference is compared.
  const int before = audio_glob.beeps;
  expire(&cvbr_context.inactivity_beep_timer);
  EXPECT_TRUE(ended_in(check_timers(nullptr), cvbr::Outcome::proceed));
  EXPECT_EQ(audio_glob.beeps, before + 1);
  EXPECT_NE(cvbr_context.inactivity_beep_timer.stop, 0u);  // re-armed
}

int failing_task() {
  return -34405;
}

// The caller sees the general CVBR_ERR_SCHEDULER, while the task's own -34405 is kept as the
// reason.
TEST_F(TimersTest, FailingSchedulerCheckIsRecorded) {
  const tml_datetime midnight{};
  ASSERT_EQ(schdl_add("T", "all", &midnight, 0, failing_task), 0);
  expire(&cvbr_context.scheduler_timer);
  EXPECT_EQ(check_timers(nullptr).error(), CVBR_ERR_SCHEDULER);
  EXPECT_EQ(cvbr_err->err_code, CVBR_ERR_SCHEDULER);
  EXPECT_EQ(cvbr_err->err_reason, -34405);
}

TEST_F(TimersTest, SystemCancelKeySetsCanceledByUser) {
  cvbr_context.canceled_by_user = 0;
  // Both keys answer 0, so only the flag tells them apart: MENU leaves it alone, 0x88 sets it.
  EXPECT_EQ(CvbrSysKeyProcess(CVBR_KEY_MENU), 0);
  EXPECT_FALSE(cvbr_context.canceled_by_user);
  EXPECT_EQ(CvbrSysKeyProcess(0x88), 0);
  EXPECT_TRUE(cvbr_context.canceled_by_user);
}

}  // namespace
