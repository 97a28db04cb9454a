// Date arithmetic in whole seconds: seconds within a year, shifting a date,
// and comparing dates of different time zones.
#include <cstdint>

#include "utils/common/calendar.h"
#include "varlib/datetime.h"

namespace {

constexpr int64_t kDaySeconds = 86400;
constexpr int64_t kHourSeconds = 3600;

int64_t year_seconds(int year) {
  return is_leap_year(year) ? VARLIB_LEAP_YEAR_SECONDS : VARLIB_YEAR_SECONDS;
}

// A moment as a year and the seconds into it.
struct YearSeconds {
  int year;
  int64_t sec;
};

// Carries seconds before the start or past the end of the year into the
// years around it.
YearSeconds carry(int year, int64_t sec) {
  while (sec < 0) sec += year_seconds(--year);
  while (sec >= year_seconds(year)) sec -= year_seconds(year++);
  return {year, sec};
}

// A moment taken to GMT.
YearSeconds to_gmt(const tml_datetime& dt) {
  return carry(dt.year, static_cast<int64_t>(Date2SecInYear(&dt)) - dt.zone * kHourSeconds);
}

}  // namespace

uint32_t Date2SecInYear(const tml_datetime* dt) {
  // Month 0 counts as January; a month past December (never valid) as
  // December, so that no table is read past its end.
  const int month = dt->month == 0 ? 1 : dt->month > 12 ? 12 : dt->month;
  const int day = dt->day == 0 ? 1 : dt->day;
  int64_t days = day - 1 + month2days[static_cast<std::size_t>(month)];
  if (month > 2 && is_leap_year(dt->year)) ++days;
  return static_cast<uint32_t>(days * kDaySeconds + dt->hours * kHourSeconds + dt->min * 60 + dt->sec);
}

void SecInYear2Date(uint32_t sec, tml_datetime* dt) {
  const int64_t days = sec / kDaySeconds;
  const int64_t rest = sec % kDaySeconds;
  int month = 12;
  while (month > 1 && month2days[static_cast<std::size_t>(month)] > days) --month;
  int64_t day = days - month2days[static_cast<std::size_t>(month)] + 1;
  // The table counts a common year: from March on a leap year is a day ahead.
  if (month > 2 && is_leap_year(dt->year) && --day < 1) {
    --month;
    day = days_in_month(month, dt->year);
  }
  dt->month = static_cast<uint8_t>(month);
  dt->day = static_cast<uint8_t>(day);
  dt->hours = static_cast<uint8_t>(rest / kHourSeconds);
  dt->min = static_cast<uint8_t>(rest % kHourSeconds / 60);
  dt->sec = static_cast<uint8_t>(rest % 60);
  dt->msec = 0;
}

int ChangeDatetime(const tml_datetime* dt, int32_t addition, tml_datetime* out) {
  const YearSeconds moved = carry(dt->year, static_cast<int64_t>(Date2SecInYear(dt)) + addition);
  tml_datetime result{};
  result.year = static_cast<uint16_t>(moved.year);
  result.zone = dt->zone;
  SecInYear2Date(static_cast<uint32_t>(moved.sec), &result);
  *out = result;
  return 0;
}

int VarlibCompareDatetime(const tml_datetime* a, const tml_datetime* b) {
  const YearSeconds ga = to_gmt(*a);
  const YearSeconds gb = to_gmt(*b);
  if (ga.year != gb.year) return ga.year - gb.year;
  return static_cast<int>(ga.sec - gb.sec);
}
