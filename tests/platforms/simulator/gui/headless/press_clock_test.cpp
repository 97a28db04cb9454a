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
  // take the 2 ms, never after.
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

}  // namespace
