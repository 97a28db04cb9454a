/*
 * The sleep and event functions run here against a scripted pump whose clock moves only when a
 * wait is made, so long sleeps take no real time. One tick is 10 ms. The last test leaves the pump
 * that is installed by default in place.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "tests/platforms/simulator/gui/scripted_pump.h"

namespace {

TEST(SimSleep, NothingToSleepProcessesNothing) {
  ScriptedPump pump;
  EXPECT_EQ(sim_sleep(0), 0);
  EXPECT_EQ(sim_sleep(-3), -1);
  EXPECT_EQ(sim_sleep(-1), -1);
  EXPECT_EQ(sim_sleep(INT_MIN), -1);
  EXPECT_EQ(pump.waits, 0);
  EXPECT_EQ(pump.processed, 0);
}

TEST(SimSleep, RoundsTheOvershoot) {
  struct Case {
    int ticks;
    std::deque<std::int64_t> waits_ms;
    int slept;
  };
  // The overshoots fit (over - 9) / 10 in whole numbers: 18 ms gives 0 more ticks, 19 ms gives 1
  // and 35 ms gives 2.
  const Case cases[] = {
      {10, {100}, 10},
      {10, {118}, 10},     // 18 ms over
      {10, {119}, 11},     // 19 ms over
      {10, {50, 85}, 12},  // 135 ms in all: left -35
      {10, {30, 30, 40}, 10},
      {1, {0, 0, 10}, 1},  // early wake-ups wait again
  };
  for (const Case& c : cases) {
    ScriptedPump pump;
    pump.script = c.waits_ms;
    EXPECT_EQ(sim_sleep(c.ticks), c.slept) << c.ticks << " ticks";
    EXPECT_EQ(pump.waits, static_cast<int>(c.waits_ms.size()));
  }
}

TEST(SimSleep, LongSleepsDoNotOverflow) {
  ScriptedPump pump;
  // The time comes to 21,474,836,470 ms, more than the int time-out of one wait can hold, so it
  // has to be split over several waits.
  EXPECT_EQ(sim_sleep(INT_MAX), INT_MAX);
  EXPECT_EQ(pump.now - 1000, std::int64_t{INT_MAX} * 10);
}

TEST(SimProcessEvents, GoesThroughThePump) {
  ScriptedPump pump;
  sim_process_events();
  update_window(0);
  update_window(1);  // no widget for the customer display: only events
  update_window(7);
  EXPECT_EQ(pump.processed, 4);
  EXPECT_EQ(pump.waits, 0);
}

TEST(SimProcessEvents, WorksWithoutWindows) {
  sim_process_events();
  EXPECT_GE(sim_sleep(1), 1);
}

}  // namespace
