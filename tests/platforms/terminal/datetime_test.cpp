#include "platforms/terminal/datetime/datetime.h"

#include <gtest/gtest.h>

#include <ctime>

#include "tests/utils/common/scoped_tz.h"

namespace {

// Runs the test body under a fixed host time zone.
class TimeZone : public ::testing::Test {
 protected:
  static void use(const char* tz) { ScopedTz::use(tz); }

 private:
  ScopedTz saved_;
};

TEST_F(TimeZone, WholeHoursTowardZeroIntoTheArgument) {
  struct Case {
    const char* tz;  // POSIX: the offset west of UTC
    int hours;
  };
  const Case cases[] = {
      {"UTC0", 0},         {"<+03>-3", 3},   {"<-05>5", -5},   {"<+0530>-5:30", 5},
      {"<-0930>9:30", -9}, {"<+13>-13", 13}, {"<-12>12", -12},
  };
  for (const Case& c : cases) {
    use(c.tz);
    int tz = 99;
    EXPECT_EQ(0, GetCurTimezone(&tz)) << c.tz;
    EXPECT_EQ(c.hours, tz) << c.tz;
  }
}

TEST_F(TimeZone, OutsideTheRangeFails) {
  use("<+14>-14");
  int tz = 99;
  EXPECT_EQ(DATETIME_ERR_FAILED, GetCurTimezone(&tz));
  EXPECT_EQ(99, tz);
  EXPECT_EQ(DATETIME_ERR_FAILED, GetCurTimezone(nullptr));
}

TEST_F(TimeZone, LocalTimeAndDateAgree) {
  use("<+02>-2");
  uint64_t local = 0;
  ASSERT_EQ(0, GetCurLocTime(&local));
  DATETIME date{};
  ASSERT_EQ(0, GetDateTime(&date));
  // The local count is 2 hours ahead of UTC.
  const int64_t ahead = static_cast<int64_t>(local / 100) - static_cast<int64_t>(std::time(nullptr));
  EXPECT_NEAR(7200, ahead, 2);
  // And the calendar date is the one of that count.
  const std::time_t secs = static_cast<std::time_t>(local / 100);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  EXPECT_EQ(tm.tm_year + 1900, date.year);
  EXPECT_EQ(tm.tm_mon + 1, date.month);
  EXPECT_GE(date.day, 1);
  EXPECT_LE(date.hour, 23);
  EXPECT_LE(date.sec, 60);
  EXPECT_EQ(DATETIME_ERR_FAILED, GetDateTime(nullptr));
}

TEST(TimeTicks, NeverGoBack) {
  const uint32_t first = GetTimeTicks();
  EXPECT_GE(GetTimeTicks(), first);
}

}  // namespace
