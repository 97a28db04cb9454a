#include <gtest/gtest.h>

#include "platforms/simulator/gui/press_clock.h"

namespace {

using std::chrono::milliseconds;
using time_point = PressClock::time_point;

time_point at(int ms) { return time_point{milliseconds(ms)}; }

// The window system's clock starts 1,000,000 ms behind ours; events reach
// us 2 to 400 ms after they happened.
TEST(PressClock, PlacesEachEventByTheLeastGapSeen) {
  PressClock clock;
  const int origin = 1'000'000;
  // The first event came late: its time is as late as the gap lets it be.
  EXPECT_EQ(clock.pressed_at(5000, at(origin + 5400)), at(origin + 5400));
  // One that came quickly sets the origin for all after it.
  EXPECT_EQ(clock.pressed_at(6000, at(origin + 6002)), at(origin + 6002));
  // Held back 400 ms by a busy browser: placed when it happened, give or
  // take the 2 ms, never before.
  EXPECT_EQ(clock.pressed_at(7000, at(origin + 7400)), at(origin + 7002));
  EXPECT_EQ(clock.pressed_at(7100, at(origin + 7101)), at(origin + 7101));
}

TEST(PressClock, MadeUpOrImplausibleStampsCountAsNow) {
  PressClock clock;
  EXPECT_EQ(clock.pressed_at(0, at(50'000)), at(50'000));
  EXPECT_EQ(clock.pressed_at(40'000, at(50'000)), at(50'000));
  // The window system's clock wrapped: a small stamp would place the
  // event long ago; it counts as now, and the clock starts again from it.
  EXPECT_EQ(clock.pressed_at(10, at(90'000)), at(90'000));
  EXPECT_EQ(clock.pressed_at(110, at(90'150)), at(90'100));
}

// The window system's clock against ours: a press every 100 ms for an hour,
// each reaching us 2 ms after it happened, but for one every 10 s held back
// a second by a busy browser. Every press is placed never later than it
// arrived, and never earlier than it happened by more than the clock drifted
// over the last 10 s (or, for 10 s after a step back the stamps do not
// show, by the step).
struct Clock {
  const char* what;
  double rate;         // the window system's milliseconds to one of ours
  int step_at_ms;      // when its clock steps (0: never), by
  int step_ms;
  int step_early_ms;   // how early a press may be placed in the 10 s after
};

void follow(const Clock& c) {
  constexpr int kDelay = 2, kHeld = 1000, kDrift = 10;  // 0.1 % of 10 s
  PressClock clock;
  for (int t = 100; t <= 3'600'000; t += 100) {
    const double stepped = c.step_at_ms != 0 && t >= c.step_at_ms ? c.step_ms : 0;
    const auto stamp = static_cast<std::uint64_t>(500'000 + t * c.rate + stepped);
    const int arrived = t + (t % 10'000 == 0 ? kHeld : kDelay);
    const time_point placed = clock.pressed_at(stamp, at(1'000'000 + arrived));
    const bool near_step = c.step_at_ms != 0 && t >= c.step_at_ms && t < c.step_at_ms + 10'000;
    ASSERT_LE(placed, at(1'000'000 + arrived)) << "at " << t;
    ASSERT_LE(at(1'000'000 + t) - placed, milliseconds(kDrift + (near_step ? c.step_early_ms : 0))) << "at " << t;
  }
}

TEST(PressClock, FollowsAClockThatDriftsOrSteps) {
  const Clock clocks[] = {
      {"steady", 1.0, 0, 0, 0},
      {"0.1 % slow", 0.999, 0, 0, 0},
      {"0.1 % fast", 1.001, 0, 0, 0},
      {"steps back 2 s", 1.0, 1'800'000, -2000, 0},
      // Less than the time between two presses: the stamps still go forward.
      {"steps back 50 ms", 1.0, 1'800'000, -50, 50},
      {"steps forward 2 s", 1.0, 1'800'000, 2000, 0},
  };
  for (const Clock& c : clocks) {
    SCOPED_TRACE(c.what);
    follow(c);
  }
}

}  // namespace
