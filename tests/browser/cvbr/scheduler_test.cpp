/*
 * Checks the scheduler's single slot: how a task is stored in it, when a check runs the task, and
 * what comes back. The tests add a counting function with schdl_add and pass chosen dates to
 * schdl_check_at, so the due times do not depend on the real clock. The slot and the counters are
 * global, therefore the fixture does a power cycle around each test and zeroes the counters first.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "browser/cvbr/scheduler.h"
#include "platforms/terminal/datetime/datetime.h"
#include "tests/support/power_cycle.h"

namespace {

int g_runs = 0;
int g_answer = 0;
int count_run() {
  ++g_runs;
  return g_answer;
}

tml_datetime at(uint8_t h, uint8_t m, uint8_t s = 0) {
  tml_datetime t{};
  t.hours = h;
  t.min = m;
  t.sec = s;
  return t;
}

// 2026-12-07 is a Monday.
DATETIME monday(uint8_t h, uint8_t m, uint8_t s = 0) {
  return DATETIME{2026, 12, 7, h, m, s};
}

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk_test::power_cycle();
    g_runs = 0;
    g_answer = 0;
  }
  void TearDown() override { zuk_test::power_cycle(); }
};

TEST_F(SchedulerTest, OneSlotOnly) {
  const tml_datetime t = at(8, 0);
  EXPECT_EQ(schdl_add("A", "all", &t, 0, count_run), 0);
  EXPECT_EQ(schdl_add("B", "all", &t, 0, count_run), SCHDL_ERR_FULL);
  schdl_reset();
  EXPECT_EQ(schdl_add("B", "all", &t, 0, count_run), 0);
}

TEST_F(SchedulerTest, SlotFields) {
  const tml_datetime t = at(1, 2, 3);
  ASSERT_EQ(schdl_add("a name longer than sixteen", "mon", &t, 15, count_run), 0);
  // The name is cut to sixteen characters.
  EXPECT_STREQ(g_slots[0].name, "a name longer th");
  // 1 * 3600 + 2 * 60 + 3; the period is given in minutes and kept in seconds, 15 * 60 = 900.
  EXPECT_EQ(g_slots[0].start_sec, 3723u);
  EXPECT_EQ(g_slots[0].period_sec, 900u);
  EXPECT_EQ(g_slots[0].apply, &count_run);
}

TEST_F(SchedulerTest, DayLists) {
  struct Case {
    const char* list;
    uint32_t days;
  };
  // Monday is bit 0 and Sunday bit 6, so "mon;wed" is 1 + 4. Unknown and empty names are skipped,
  // a repeated day counts once, and an empty list is accepted but selects no day.
  const Case cases[] = {
      {"mon;wed", 0x05}, {"all", 0x7F}, {"sun", 0x40},     {"monday;friday", 0x11},
      {"xyz;tue", 0x02}, {"", 0},       {"mo;;sat", 0x20}, {"thu;thu", 0x08},
  };
  const tml_datetime t = at(0, 0);
  for (const Case& c : cases) {
    schdl_reset();
    ASSERT_EQ(schdl_add("S", c.list, &t, 0, count_run), 0);
    EXPECT_EQ(g_slots[0].days, c.days) << c.list;
  }
}

TEST_F(SchedulerTest, UnreadableDate) {
  EXPECT_EQ(schdl_check_at(nullptr), SCHDL_ERR_NO_SLOT);
}

TEST_F(SchedulerTest, RunsOncePerDueTime) {
  const tml_datetime t = at(8, 0);
  ASSERT_EQ(schdl_add("S", "mon", &t, 10, count_run), 0);
  struct Step {
    DATETIME now;
    int runs;  // total after the check
  };
  // Due times are 8:00, 8:10, 8:20 and so on. A check belongs to the latest one passed, so 8:25
  // runs the task for 8:20, and 8:19 finds 8:10 already done.
  const Step steps[] = {
      {monday(7, 59, 59), 0},  // before the start
      {monday(8, 3), 1},       // first check after the start, a few minutes late
      {monday(8, 4), 1},       // same due time, a later minute
      {monday(8, 9, 59), 1},
      {monday(8, 10), 2},  // the next period
      {monday(8, 19), 2},
      {monday(8, 25), 3},
      {DATETIME{2026, 12, 8, 9, 0, 0}, 3},  // Tuesday is not selected
  };
  for (const Step& s : steps) {
    EXPECT_EQ(schdl_check_at(&s.now), 0);
    EXPECT_EQ(g_runs, s.runs) << int(s.now.hour) << ":" << int(s.now.min);
  }
}

TEST_F(SchedulerTest, NoPeriodRunsOncePerSelectedDay) {
  const tml_datetime t = at(8, 0);
  ASSERT_EQ(schdl_add("S", "mon;tue", &t, 0, count_run), 0);
  const DATETIME checks[] = {monday(9, 0), monday(12, 0), monday(23, 59), DATETIME{2026, 12, 8, 8, 30, 0},
                             DATETIME{2026, 12, 8, 10, 0, 0}};
  for (const DATETIME& now : checks) EXPECT_EQ(schdl_check_at(&now), 0);
  // The three checks on Monday share one due time, the two on Tuesday another.
  EXPECT_EQ(g_runs, 2);
}

TEST_F(SchedulerTest, TaskFailureIsReturned) {
  const tml_datetime t = at(0, 0);
  ASSERT_EQ(schdl_add("S", "all", &t, 0, count_run), 0);
  g_answer = -34401;
  const DATETIME now = monday(1, 0);
  EXPECT_EQ(schdl_check_at(&now), -34401);
  // A failed run still uses up its due time: the error is reported once and the task is not tried
  // again.
  EXPECT_EQ(schdl_check_at(&now), 0);  // it ran for this due time
  EXPECT_EQ(g_runs, 1);
}

TEST_F(SchedulerTest, CheckReadsTheClock) {
  EXPECT_EQ(schdl_check(), 0);  // nothing scheduled
}

int g_sync_runs = 0;
int read_settings(schdl_sync_settings* out) {
  out->days = "all";
  out->time = at(0, 0);
  out->repeat = 5;
  return 0;
}

TEST_F(SchedulerTest, InitSchedulerFromTheSettings) {
  EXPECT_EQ(init_scheduler(), SCHDL_ERR_VARIABLE);
  EXPECT_EQ(g_slots[0].name[0], '\0');

  schdl_read_sync_settings.install(read_settings);
  // The comma expression counts the run and answers 0, which is success.
  schdl_sync_task.install([] { return ++g_sync_runs, 0; });
  ASSERT_EQ(init_scheduler(), 0);
  EXPECT_STREQ(g_slots[0].name, SERV_SYNC_SCHDL);
  EXPECT_EQ(g_slots[0].days, SCHDL_ALL_DAYS);
  EXPECT_EQ(g_slots[0].period_sec, 300u);
  // With five minutes from midnight the latest due time is 10:00.
  const DATETIME now = monday(10, 2);
  EXPECT_EQ(schdl_check_at(&now), 0);
  EXPECT_EQ(g_sync_runs, 1);
  // A second call does not replace the entry, because the slot is still taken.
  EXPECT_EQ(init_scheduler(), SCHDL_ERR_FULL);
}

}  // namespace
