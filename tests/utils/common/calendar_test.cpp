/*
 * Checks the calendar functions against std::chrono for each day of two centuries, then against
 * fixed values at the edges of their ranges. Dates go to epoch seconds and back, with a zone in
 * hours that is subtracted on the way to UTC and added on the way to local time. Zero is the
 * answer for dates that cannot be expressed, so it stands both for the epoch itself and for a
 * refusal. Note the argument orders: day_of_week takes the year first, days_in_month the month
 * first.
 */
#include "utils/common/calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace {

namespace chr = std::chrono;

// Indexed by the C encoding of a weekday, where 0 is Sunday and 6 is Saturday.
constexpr unsigned kBitOf[] = {WD_SUNDAY,   WD_MONDAY, WD_TUESDAY, WD_WEDNESDAY,
                               WD_THURSDAY, WD_FRIDAY, WD_SATURDAY};

// The members are filled by position, so the order here must follow s_datetime; the literal 0
// before the zone is the milliseconds.
s_datetime date_of(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0, int zone = 0) {
  return s_datetime{static_cast<uint16_t>(y),
                    static_cast<uint8_t>(m),
                    static_cast<uint8_t>(d),
                    static_cast<uint8_t>(hh),
                    static_cast<uint8_t>(mm),
                    static_cast<uint8_t>(ss),
                    0,
                    static_cast<int8_t>(zone)};
}

TEST(Calendar, AgreesWithTheStandardCalendarOnEveryDayFrom1900To2099) {
  for (chr::sys_days day = chr::year{1900} / 1 / 1; day <= chr::year{2099} / 12 / 31; day += chr::days{1}) {
    const chr::year_month_day ymd{day};
    const int y = static_cast<int>(ymd.year());
    const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
    ASSERT_EQ(kBitOf[chr::weekday{day}.c_encoding()], day_of_week(y, m, d)) << y << '-' << m << '-' << d;

    // Once per month is enough for the month length, so it is compared on the first day only.
    if (d == 1) {
      const auto last = chr::year_month_day_last{ymd.year(), chr::month_day_last{ymd.month()}}.day();
      ASSERT_EQ(static_cast<int>(static_cast<unsigned>(last)), days_in_month(m, y)) << y << '-' << m;
    }

    const s_datetime dt = date_of(y, m, d);
    if (y < 1970) {
      ASSERT_EQ(0u, date_sec_sinc_epoch(&dt)) << y;  // no unsigned count before the epoch
      continue;
    }
    const auto secs = static_cast<uint32_t>(chr::duration_cast<chr::seconds>(day.time_since_epoch()).count());
    ASSERT_EQ(secs, date_sec_sinc_epoch(&dt)) << y << '-' << m << '-' << d;

    s_datetime back{};
    // Adding 86399 seconds gives 23:59:59, the last second of the day, where a rounding error
    // would already show the next date.
    sec_since_epoch_date(&back, secs + 86399, 0);
    ASSERT_EQ(y, back.year);
    ASSERT_EQ(m, back.month);
    ASSERT_EQ(d, back.day);
    ASSERT_EQ(23, back.hours);
    ASSERT_EQ(59, back.min);
    ASSERT_EQ(59, back.sec);
  }
}

TEST(Calendar, WeekdayExamplesAndRange) {
  EXPECT_EQ(WD_THURSDAY, day_of_week(2012, 5, 24));
  EXPECT_EQ(WD_TUESDAY, day_of_week(2000, 2, 29));
  EXPECT_EQ(WD_SATURDAY, day_of_week(1500, 1, 6));    // first covered year
  EXPECT_EQ(WD_THURSDAY, day_of_week(2499, 12, 31));  // last covered year
  EXPECT_EQ(0u, day_of_week(2012, 5, 32));
  EXPECT_EQ(0u, day_of_week(2012, 5, 0));
  EXPECT_EQ(0u, day_of_week(2012, 13, 1));
  EXPECT_EQ(0u, day_of_week(2012, 0, 1));
  EXPECT_EQ(0u, day_of_week(1499, 12, 31));
  EXPECT_EQ(0u, day_of_week(2500, 1, 1));
}

TEST(Calendar, MonthLengthsAcrossYearEnds) {
  EXPECT_EQ(28, days_in_month(2, 1900));
  EXPECT_EQ(29, days_in_month(2, 2000));
  EXPECT_EQ(28, days_in_month(2, 2100));
  EXPECT_EQ(31, days_in_month(0, 2012));    // December 2011
  EXPECT_EQ(30, days_in_month(-1, 2012));   // November 2011
  EXPECT_EQ(29, days_in_month(-10, 2013));  // February 2012
  EXPECT_EQ(29, days_in_month(14, 2011));   // February 2012
  // Months wrap in twelves: 2147483647 is 12 * 178956970 + 7, so July with 31 days. Both ends of
  // the int range must work without overflow.
  EXPECT_EQ(31, days_in_month(2147483647, 2012));
  EXPECT_EQ(30, days_in_month(-2147483647 - 1, 2012));  // April
}

TEST(Calendar, LeapYearsCountByTheGregorianRule) {
  // The given year itself is not counted: 1972 is a leap year but adds one only from 1973 on. For
  // 2100 the count runs from 1972 to 2096, which makes 32.
  EXPECT_EQ(0, leap_years_since_1970(1900));
  EXPECT_EQ(0, leap_years_since_1970(1971));
  EXPECT_EQ(0, leap_years_since_1970(1972));
  EXPECT_EQ(1, leap_years_since_1970(1973));
  EXPECT_EQ(32, leap_years_since_1970(2100));
  EXPECT_EQ(32, leap_years_since_1970(2101));  // 2100 is not a leap year
}

TEST(Calendar, EpochSecondsWithZonesAndDefaults) {
  s_datetime dt = date_of(1970, 1, 2);
  EXPECT_EQ(86400u, date_sec_sinc_epoch(&dt));
  dt.zone = 2;
  // Midnight in zone +2 is 22:00 UTC of the day before: 86400 - 2 * 3600 = 79200.
  EXPECT_EQ(79200u, date_sec_sinc_epoch(&dt));
  dt.zone = -12;
  EXPECT_EQ(86400u + 12 * 3600, date_sec_sinc_epoch(&dt));

  dt = date_of(2012, 0, 0, 1, 2, 3);  // month 0 is January, day 0 day 1
  // 2012-01-01 00:00:00 is 1325376000, and 01:02:03 adds 3723 seconds.
  EXPECT_EQ(1325379723u, date_sec_sinc_epoch(&dt));

  dt = date_of(2012, 13, 1);
  EXPECT_EQ(0u, date_sec_sinc_epoch(&dt));
  dt = date_of(1969, 12, 31, 23);
  EXPECT_EQ(0u, date_sec_sinc_epoch(&dt));
  dt = date_of(1970, 1, 1, 1, 0, 0, 2);  // before the epoch in UTC
  EXPECT_EQ(0u, date_sec_sinc_epoch(&dt));
  dt = date_of(2106, 2, 7, 6, 28, 15);  // the last second of 32 bits
  EXPECT_EQ(4294967295u, date_sec_sinc_epoch(&dt));
  // One second more no longer fits in 32 bits and is refused with 0.
  dt = date_of(2106, 2, 7, 6, 28, 16);
  EXPECT_EQ(0u, date_sec_sinc_epoch(&dt));
}

TEST(Calendar, LocalDateOfEpochSecondsInAZone) {
  struct Case {
    uint32_t sec;
    int zone;
    s_datetime expected;
  };
  // The zones push the local date over a day, month or year border. In the third case 22:00 UTC on
  // 29 February plus three hours is 01:00 on 1 March.
  const Case cases[] = {
      {0, 0, date_of(1970, 1, 1, 0, 0, 0, 0)},
      {0, -1, date_of(1969, 12, 31, 23, 0, 0, -1)},
      {951782400 + 3600 * 22, 3, date_of(2000, 3, 1, 1, 0, 0, 3)},  // 2000-02-29 22:00 UTC
      {951782400 + 3600 * 22, 0, date_of(2000, 2, 29, 22, 0, 0, 0)},
      {4294967295u, 13, date_of(2106, 2, 7, 19, 28, 15, 13)},
      {1325379723u, 0, date_of(2012, 1, 1, 1, 2, 3, 0)},
  };
  for (const Case& c : cases) {
    s_datetime dt{};
    // A stale value here shows that the conversion clears the milliseconds.
    dt.msec = 999;
    sec_since_epoch_date(&dt, c.sec, c.zone);
    EXPECT_EQ(c.expected.year, dt.year) << c.sec;
    EXPECT_EQ(c.expected.month, dt.month) << c.sec;
    EXPECT_EQ(c.expected.day, dt.day) << c.sec;
    EXPECT_EQ(c.expected.hours, dt.hours) << c.sec;
    EXPECT_EQ(c.expected.min, dt.min) << c.sec;
    EXPECT_EQ(c.expected.sec, dt.sec) << c.sec;
    EXPECT_EQ(0, dt.msec);
    EXPECT_EQ(c.expected.zone, dt.zone);
    // The way back is tried only for local dates from 1970 on and below the last 32-bit second.
    if (c.expected.year >= 1970 && c.sec < 4294967295u) {
      EXPECT_EQ(c.sec, date_sec_sinc_epoch(&dt)) << c.sec;
    }
  }
}

}  // namespace
