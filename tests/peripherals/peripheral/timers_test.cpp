/*
 * Checks the software timers by stepping their counter by hand, ten units a step, with a power
 * cycle around each test so that the counter starts at 0 and no timer stays listed.
 */
#include <gtest/gtest.h>

#include "peripherals/timers/timers.h"
#include "tests/support/power_cycle.h"

class TimersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk_test::power_cycle();
    timers_init();
  }
  void TearDown() override { zuk_test::power_cycle(); }
};

TEST_F(TimersTest, ExpiresAfterItsTimeoutAndRearms) {
  timer t;
  single_timer_init(&t);
  timer_add(&t, 0);
  timer_on(&t, 50);
  std::vector<std::uint32_t> expired_at;
  for (int i = 0; i < 13; ++i) {
    timers_step();
    if (timer_check(&t) != 0) expired_at.push_back(timers_counter());
  }
  // A timer expires only once the counter is past its stop: 50 is not enough, 60 is. The check
  // rearms it from there, so the next stop is 110 and the next expiry 120.
  EXPECT_EQ(expired_at, (std::vector<std::uint32_t>{60, 120}));
}

TEST_F(TimersTest, OffTimerNeverExpiresAndKeepTimeoutReusesTheStoredOne) {
  timer t;
  single_timer_init(&t);
  timer_add(&t, 20);
  for (int i = 0; i < 5; ++i) timers_step();
  EXPECT_EQ(timer_check(&t), 0);
  timer_on(&t, 0xFFFFFFFF);
  // 0xFFFFFFFF stands for the timeout given to timer_add, here 20.
  EXPECT_EQ(t.stop - t.start, 20u);
  timer_off(&t);
  for (int i = 0; i < 5; ++i) timers_step();
  EXPECT_EQ(timer_check(&t), 0);
}

TEST_F(TimersTest, StopWrappedPastTheCounterLimitIsNotExpired) {
  timer t;
  single_timer_init(&t);
  t.timeout = 100;
  t.start = 0xFFFFFFF0;
  // 0xFFFFFFF0 + 100 wraps to 84.
  t.stop = t.start + t.timeout;  // wraps
  for (int i = 0; i < 3; ++i) timers_step();
  // Counting from 0 again, 30 is still below the wrapped stop.
  EXPECT_EQ(timer_check(&t), 0);
}

TEST_F(TimersTest, CloseSwitchesEveryTimerOffAndUnlinksIt) {
  timer a;
  timer b;
  single_timer_init(&a);
  single_timer_init(&b);
  timer_add(&a, 10);
  timer_add(&b, 10);
  timer_add(&a, 30);  // already listed: not linked twice
  timer_on(&a, 0xFFFFFFFF);
  timer_on(&b, 0xFFFFFFFF);
  timers_close();
  EXPECT_TRUE(list_empty(&a.list));
  EXPECT_TRUE(list_empty(&b.list));
  EXPECT_EQ(a.start + a.stop + b.start + b.stop, 0u);
}
