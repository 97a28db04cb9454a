// Dates: validation, seconds within a year, shifting, comparing across time
// zones, and the current time zone with its fallback.
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/utils/common/scoped_tz.h"
#include "tests/varlib/varlib_fixture.h"
#include "utils/common/calendar.h"
#include "varlib/datetime.h"

namespace {

// The zone comes before the milliseconds here, the reverse of the struct's own field order.
// Arguments are narrowed without a check, so each must fit its field: a year of 65535 and a zone
// of -13 do, while an hour of 256 would turn into 0.
tml_datetime date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int zone = 0, int msec = 0) {
  return tml_datetime{static_cast<uint16_t>(y),    static_cast<uint8_t>(mo), static_cast<uint8_t>(d),
                      static_cast<uint8_t>(h),     static_cast<uint8_t>(mi), static_cast<uint8_t>(s),
                      static_cast<uint16_t>(msec), static_cast<int8_t>(zone)};
}

std::string show(const tml_datetime& d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d z%d", d.year, d.month, d.day, d.hours,
                d.min, d.sec, d.msec, d.zone);
  return buf;
}

TEST(DatetimeValidate, Table) {
  struct Case {
    tml_datetime dt;
    int rc;
  };
  const Case cases[] = {
      {date(0, 0, 0), 0},  // the empty date
      {date(2012, 2, 29), 0},
      {date(9999, 12, 31, 23, 59, 59), 0},
      {date(10000, 1, 1), VARLIB_ERR_INVALID_VALUE},  // five digits of year fit no pattern
      {date(65535, 13, 1), VARLIB_ERR_INVALID_VALUE},
      {date(2011, 2, 29), VARLIB_ERR_DATE_DAY},
      {date(2000, 2, 29), 0},
      {date(1900, 2, 29), VARLIB_ERR_DATE_DAY},
      {date(2011, 4, 31), VARLIB_ERR_DATE_DAY},
      {date(2011, 1, 0), VARLIB_ERR_DATE_DAY},
      {date(2011, 0, 1), VARLIB_ERR_DATE_MONTH},
      {date(2011, 13, 1), VARLIB_ERR_DATE_MONTH},
      {date(2011, 1, 1, 24, 0, 0), 0},
      {date(2011, 1, 1, 24, 0, 1), VARLIB_ERR_DATE_MIDNIGHT},
      {date(2011, 1, 1, 24, 1, 0), VARLIB_ERR_DATE_MIDNIGHT},
      {date(2011, 1, 1, 25, 0, 0), VARLIB_ERR_DATE_HOUR},
      {date(2011, 1, 1, 1, 60, 0), VARLIB_ERR_DATE_MINUTES},
      {date(2011, 1, 1, 1, 0, 60), VARLIB_ERR_DATE_SECONDS},
      {date(2011, 1, 1, 1, 0, 0, 0, 1000), VARLIB_ERR_DATE_MSEC},
      {date(2011, 1, 1, 1, 0, 0, 13), 0},
      {date(2011, 1, 1, 1, 0, 0, -12), 0},
      {date(2011, 1, 1, 1, 0, 0, 14), VARLIB_ERR_DATE_ZONE},
      {date(2011, 1, 1, 1, 0, 0, -13), VARLIB_ERR_DATE_ZONE},
  };
  // One code per date also shows the order of the checks: 65535-13-01 breaks both the year and the
  // month rule and must report the year. At hour 24 only 24:00:00 passes; a minute or second past
  // it gets the midnight error, while hour 25 gets the hour error.
  for (const Case& c : cases) EXPECT_EQ(c.rc, ValidateDatetime(&c.dt)) << show(c.dt);
}

TEST(DatetimeSecondsInYear, EveryDayOfACommonAndALeapYearRoundTrips) {
  for (int year : {2011, 2012, 1900, 2000}) {
    const int days = is_leap_year(year) ? 366 : 365;
    // Seconds from 1 January to the midnight that starts the day under test. It grows by 86400 in
    // the inner loop's step, independently of Date2SecInYear; 1 February, for example, is reached
    // at 31 * 86400 = 2678400.
    uint32_t expected = 0;
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= days_in_month(month, year); ++day, expected += 86400) {
        const tml_datetime dt = date(year, month, day, 13, 14, 15, 3, 500);
        const uint32_t sec = Date2SecInYear(&dt);
        ASSERT_EQ(expected + 13 * 3600 + 14 * 60 + 15, sec) << show(dt);
        // SecInYear2Date takes the year from its target, because seconds alone can't tell 29
        // February from 1 March. It keeps the year and zone found there, replaces month, day and
        // time, and clears the msec, so the 7 must come back as 0.
        tml_datetime back = date(year, 1, 1, 0, 0, 0, 3, 7);
        SecInYear2Date(sec, &back);
        ASSERT_EQ(show(date(year, month, day, 13, 14, 15, 3)), show(back));
      }
    }
    EXPECT_EQ(static_cast<uint32_t>(days) * 86400, expected);
  }
}

TEST(DatetimeSecondsInYear, MonthAndDayZeroCountAsTheFirst) {
  const tml_datetime dt = date(2012, 0, 0, 1, 0, 0);
  EXPECT_EQ(3600u, Date2SecInYear(&dt));
}

TEST(DatetimeChange, Table) {
  struct Case {
    tml_datetime from;
    int32_t addition;
    tml_datetime to;
  };
  // The shifts cross the end of a day, of February, of a year and of two years at once: from
  // 2000-01-01, 366 + 365 days land on 2002-01-01, and their 63158400 seconds fit an int32_t.
  // 24:00:00 becomes the next day's midnight even when nothing is added.
  const Case cases[] = {
      {date(2011, 12, 31, 23, 59, 59), 1, date(2012, 1, 1, 0, 0, 0)},
      {date(2012, 1, 1, 0, 0, 0), -1, date(2011, 12, 31, 23, 59, 59)},
      {date(2012, 2, 28, 23, 59, 59), 1, date(2012, 2, 29, 0, 0, 0)},
      {date(2012, 2, 29, 12, 0, 0), 86400, date(2012, 3, 1, 12, 0, 0)},
      {date(2012, 3, 1, 0, 0, 0), -1, date(2012, 2, 29, 23, 59, 59)},
      {date(2011, 3, 1, 0, 0, 0), -1, date(2011, 2, 28, 23, 59, 59)},
      {date(2012, 12, 31, 23, 59, 59), 1, date(2013, 1, 1, 0, 0, 0)},
      {date(2000, 1, 1, 0, 0, 0), 366 * 86400 + 365 * 86400, date(2002, 1, 1, 0, 0, 0)},
      {date(2002, 1, 1, 0, 0, 0), -(366 * 86400 + 365 * 86400), date(2000, 1, 1, 0, 0, 0)},
      {date(2011, 6, 15, 10, 0, 0, 5, 250), 0, date(2011, 6, 15, 10, 0, 0, 5, 0)},  // zone kept, msec 0
      {date(2011, 6, 15, 24, 0, 0), 0, date(2011, 6, 16, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    // Starts with year 1 and zone 0, so the expected year, and the zone 5 of one row, can only
    // come from ChangeDatetime.
    tml_datetime out = date(1, 1, 1);
    EXPECT_EQ(0, ChangeDatetime(&c.from, c.addition, &out));
    EXPECT_EQ(show(c.to), show(out)) << show(c.from) << " + " << c.addition;
    // The result may replace the date itself.
    tml_datetime same = c.from;
    ChangeDatetime(&same, c.addition, &same);
    EXPECT_EQ(show(c.to), show(same));
  }
}

TEST(DatetimeCompare, AcrossTimeZones) {
  struct Case {
    tml_datetime a;
    tml_datetime b;
    int sign;
  };
  // What counts is local time minus zone: 10:00 in zone 2 equals 08:00 in zone 0, and 20:00 on 31
  // December in zone -5 equals 01:00 on 1 January. Comparing the bare fields would get these rows
  // wrong.
  const Case cases[] = {
      {date(2012, 5, 24, 10, 0, 0, 2), date(2012, 5, 24, 8, 0, 0, 0), 0},
      {date(2012, 5, 24, 10, 0, 0, 2), date(2012, 5, 24, 8, 0, 1, 0), -1},
      {date(2012, 5, 24, 10, 0, 0, 0), date(2012, 5, 24, 10, 0, 0, 2), 1},
      {date(2012, 5, 24, 10, 0, 0, 0, 999), date(2012, 5, 24, 10, 0, 0, 0, 0), 0},  // msec not compared
      // The zone carries a date into the year before or after.
      {date(2012, 1, 1, 1, 0, 0, 2), date(2011, 12, 31, 23, 0, 0, 0), 0},
      {date(2012, 1, 1, 0, 30, 0, 2), date(2011, 12, 31, 23, 0, 0, 0), -1},
      {date(2011, 12, 31, 20, 0, 0, -5), date(2012, 1, 1, 1, 0, 0, 0), 0},
      {date(2011, 12, 31, 20, 0, 0, -5), date(2012, 1, 1, 0, 59, 59, 0), 1},
      {date(2013, 1, 1), date(2012, 12, 31, 23, 59, 59), 1},
  };
  for (const Case& c : cases) {
    const int rc = VarlibCompareDatetime(&c.a, &c.b);
    // The size of the result is not checked, so it is reduced to -1, 0 or 1. Swapping the
    // arguments must then give the opposite sign, and equal dates 0 both ways.
    const int sign = rc < 0 ? -1 : rc > 0 ? 1 : 0;
    EXPECT_EQ(c.sign, sign) << show(c.a) << " vs " << show(c.b);
    const int back = VarlibCompareDatetime(&c.b, &c.a);
    EXPECT_EQ(-c.sign, back < 0 ? -1 : back > 0 ? 1 : 0);
  }
}

// The platform's zone comes from the host's TZ; "<+14>-14" lies outside
// -12..13, so the platform cannot tell its zone.
class DatetimeZone : public VarlibTest {
 protected:
  static void use_tz(const char* tz) { ScopedTz::use(tz); }
  static constexpr const char* kNoPlatformZone = "<+14>-14";

 private:
  ScopedTz saved_tz_;
};

TEST_F(DatetimeZone, PlatformZoneWinsOverTheVariable) {
  // POSIX TZ strings count hours west of Greenwich, so -3 means three hours east, which is zone 3.
  // The variable holds -5 so that the two sources can't be confused.
  use_tz("<+03>-3");
  ASSERT_EQ(0, declare_int(system_scope, "cvbr.time_zone", -5));
  EXPECT_EQ(3, VarlibGetCurrentTimezone());
}

TEST_F(DatetimeZone, FallbackToTheVariableWithinRange) {
  use_tz(kNoPlatformZone);
  EXPECT_EQ(0, VarlibGetCurrentTimezone());  // no variable
  struct Case {
    int32_t configured;
    int zone;
  };
  ASSERT_EQ(0, declare_int(system_scope, "cvbr.time_zone", 0));
  // Both ends of the range, -12 and 13, are taken as they are; 20 and -13 lie outside it and give
  // 0, not the nearest limit.
  for (const Case& c : {Case{5, 5}, Case{-12, -12}, Case{13, 13}, Case{20, 0}, Case{-13, 0}}) {
    ASSERT_EQ(0, VarlibWrite(system_scope, "cvbr.time_zone", &c.configured));
    EXPECT_EQ(c.zone, VarlibGetCurrentTimezone()) << c.configured;
  }
  EXPECT_TRUE(posted.empty()) << posted.front().message;  // a missing setting is no error
}

TEST_F(DatetimeZone, CurrentDatetimeCarriesTheZone) {
  use_tz(kNoPlatformZone);
  ASSERT_EQ(0, declare_int(system_scope, "cvbr.time_zone", 7));
  tml_datetime now{};
  ASSERT_EQ(0, VarlibGetCurrentDatetime(&now));
  EXPECT_EQ(0, ValidateDatetime(&now));
  EXPECT_GE(now.year, 2020);
  EXPECT_EQ(0, now.msec);
  EXPECT_EQ(7, now.zone);
  EXPECT_EQ(VARLIB_ERR_DATETIME_GET, VarlibGetCurrentDatetime(nullptr));
}

TEST_F(DatetimeZone, SecondsSinceEpochInTheCurrentZone) {
  struct Case {
    const char* tz;
    uint32_t sec;
    tml_datetime local;
  };
  // 18000 seconds are five hours, so in zone -5 they fall exactly on local midnight of 1 January
  // 1970. 3600 would be 20:00 on 31 December 1969 and is held at that midnight instead; 86400 -
  // 18000 = 68400 gives 19:00.
  const Case cases[] = {
      {"UTC0", 86400, date(1970, 1, 2, 0, 0, 0, 0)},
      {"<+02>-2", 0, date(1970, 1, 1, 2, 0, 0, 2)},
      {"<+02>-2", 1330473600, date(2012, 2, 29, 2, 0, 0, 2)},
      {"<-05>5", 18000, date(1970, 1, 1, 0, 0, 0, -5)},
      // West of GMT the first hours would fall into 1969.
      {"<-05>5", 3600, date(1970, 1, 1, 0, 0, 0, -5)},
      {"<-05>5", 86400, date(1970, 1, 1, 19, 0, 0, -5)},
  };
  for (const Case& c : cases) {
    use_tz(c.tz);
    tml_datetime dt = date(2000, 1, 1, 0, 0, 0, 0, 5);
    SecSinceEpoch2Date(&dt, c.sec);
    EXPECT_EQ(show(c.local), show(dt)) << c.tz << " " << c.sec;
  }
}

}  // namespace
