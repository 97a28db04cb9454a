/*
 * Checks the simulated battery and the rules for opening, closing and querying its channels. The
 * battery drains with a clock that the tests replace by a global counter, so they jump to any
 * moment instead of waiting. porInit marks the start of the drain, and each status read compares
 * the clock with it.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platforms/simulator/simulation/api/por.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "utils/common/module_state.h"

namespace {

// Must be global: the clock lambda captures nothing and reads this on each call.
std::uint64_t battery_now = 0;

class Power : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk::reset_all_state();
    battery_now = 1'000'000;
    zuk::sim::test_hooks::por_set_clock([] { return battery_now; });
  }
  void TearDown() override { zuk::reset_all_state(); }
};

TEST_F(Power, BatteryEmptiesInTenMinutes) {
  std::uint32_t h = 0;
  ASSERT_EQ(porOpen("MAIN", &h), 0);
  ASSERT_EQ(h, 1u);
  ASSERT_EQ(porInit(), 0);
  struct Case {
    std::uint64_t elapsed;
    int capacity;
    bool alarm;
  };
  // One percent goes per full 600 units: 3000 / 600 = 5 leaves 95, and 59999 / 600 = 99 leaves 1.
  // The alarm comes one unit after the charge reaches 0, so 60000 is empty but still quiet.
  for (const Case& k : {Case{3000, 95, false}, Case{59999, 1, false}, Case{60000, 0, false}, Case{60001, 0, true}}) {
    battery_now = 1'000'000 + k.elapsed;
    batteryStatus_t s{};
    s.temperature = 42;
    ASSERT_EQ(porReceiveBatteryStatusWait(h, &s), 0);
    EXPECT_EQ(s.capacityPercent, k.capacity) << k.elapsed;
    EXPECT_EQ(s.lowBatAlarm, k.alarm ? POR_BATTERY_LOW_ALARM : POR_BATTERY_NO_ALARM) << k.elapsed;
    EXPECT_EQ(s.voltageLevel, k.alarm ? POR_BATTERY_VOLTAGE_UNDER_THRESHOLD : POR_BATTERY_VOLTAGE_OVER_THRESHOLD);
    EXPECT_EQ(s.dataStatus, POR_DATA_STATUS_READY);
    EXPECT_EQ(s.temperature, 42);  // left as it was
    batteryStatus_t g{};
    g.temperature = 42;
    ASSERT_EQ(porResultGet(h, POR_ALL_EVENTS, &g), 0);
    EXPECT_EQ(g.capacityPercent, k.capacity);
    // Unlike the waiting call, porResultGet overwrites the temperature with 0.
    EXPECT_EQ(g.temperature, 0);
  }
}

TEST_F(Power, WithoutInitTheBatteryIsEmpty) {
  std::uint32_t h = 0;
  ASSERT_EQ(porOpen("DEFAULT", &h), 0);
  batteryStatus_t s{};
  ASSERT_EQ(porReceiveBatteryStatusWait(h, &s), 0);
  EXPECT_EQ(s.capacityPercent, 0);
  EXPECT_EQ(s.lowBatAlarm, POR_BATTERY_LOW_ALARM);
}

TEST_F(Power, ChannelsAndTheirErrors) {
  std::uint32_t h = 0;
  EXPECT_EQ(porOpen("AUXILIARY", &h), POR_ERR_MAIN_NOT_OPEN);
  EXPECT_EQ(porResultCheck(1, POR_ALL_EVENTS), ERR_NOT_OPEN);
  ASSERT_EQ(porOpen("MAIN", &h), 0);
  EXPECT_EQ(porOpen("MAIN", &h), ERR_CONFLICT);
  EXPECT_EQ(porOpen("BATTERY", &h), ERR_UNKNOWN_CHANNEL);
  EXPECT_EQ(porOpen(nullptr, &h), ERR_SYS_RESOURCE_PB);
  ASSERT_EQ(porOpen("AUXILIARY", &h), 0);
  EXPECT_EQ(h, 2u);
  // The main channel has handle 1 and accepts event 7 here, while porCancel below turns down event
  // 5.
  EXPECT_EQ(porResultCheck(1, 7), 0);
  EXPECT_EQ(porCancel(1, 5), ERR_INVALID_EVENT);
  // Handle 9 was never opened, yet the event is what gets reported: it is checked first.
  EXPECT_EQ(porCancel(9, 5), ERR_INVALID_EVENT);
  EXPECT_EQ(porCancel(1, POR_ALL_EVENTS), 0);
  batteryStatus_t s{};
  EXPECT_EQ(porResultGet(3, POR_ALL_EVENTS, &s), ERR_INVALID_HANDLE);
  ASSERT_EQ(porClose(1), 0);
  EXPECT_EQ(porClose(1), ERR_NOT_OPEN);
  EXPECT_EQ(porResultCheck(2, POR_ALL_EVENTS), 0);  // the auxiliary stays open
  EXPECT_EQ(porReceiveBatteryStatusWait(1, &s), ERR_INVALID_HANDLE);
}

}  // namespace
