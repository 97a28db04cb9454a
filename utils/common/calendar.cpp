#include "utils/common/calendar.h"

#include <cstdint>

namespace {

constexpr int kFirstYear = 1500;
constexpr int kLastYear = 2499;
constexpr int64_t kSecondsPerDay = 86400;

// Per century from the 1500s to the 2400s: the code of its year 00.
constexpr std::array<int, 10> kCenturyCodes = {0, 6, 4, 2, 0, 6, 4, 2, 0, 6};

// Per month: the common-year and the leap-year key.
constexpr std::array<int, 13> kMonthCodes = {0, 1, 4, 4, 0, 2, 5, 0, 3, 6, 1, 4, 6};
constexpr std::array<int, 13> kLeapMonthCodes = {0, 0, 3, 4, 0, 2, 5, 0, 3, 6, 1, 4, 6};

// Day code (0 Saturday, 1 Sunday, 2 Monday ...) to weekday bit.
constexpr std::array<unsigned, 7> kWeekdayBits = {WD_SATURDAY,  WD_SUNDAY,   WD_MONDAY, WD_TUESDAY,
                                                  WD_WEDNESDAY, WD_THURSDAY, WD_FRIDAY};

constexpr int floor_div(int a, int b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Leap years in 1..year of the proleptic Gregorian calendar.
constexpr int leap_years_through(int year) {
  return floor_div(year, 4) - floor_div(year, 100) + floor_div(year, 400);
}

int days_in_year(int year) {
  return is_leap_year(year) ? 366 : 365;
}

}  // namespace

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int get_year_code(int year) {
  if (year < kFirstYear || year > kLastYear) return -1;
  const int in_century = year % 100;
  return (kCenturyCodes[static_cast<std::size_t>(year / 100 - kFirstYear / 100)] + in_century +
          in_century / 4) %
         7;
}

int get_month_code(int year_code, int month, bool leap) {
  if (year_code < 0 || month < 1 || month > 12) return -1;
  const auto& keys = leap ? kLeapMonthCodes : kMonthCodes;
  return (year_code + keys[static_cast<std::size_t>(month)]) % 7;
}

int get_day_code(int month_code, int day) {
  if (month_code < 0 || day < 1 || day > 31) return -1;
  return (month_code + day) % 7;
}

unsigned day_of_week(int year, int month, int day) {
  const int code = get_day_code(get_month_code(get_year_code(year), month, is_leap_year(year)), day);
  return code < 0 ? 0 : kWeekdayBits[static_cast<std::size_t>(code)];
}

int days_in_month(int month, int year) {
  // Normalised arithmetically: a loop would take ages over a wild month.
  const int64_t zero_based = static_cast<int64_t>(month) - 1;
  const int64_t years = zero_based / 12 - (zero_based % 12 < 0 ? 1 : 0);
  month = static_cast<int>(zero_based - years * 12 + 1);
  // Only the year's leap rule matters, which repeats every 400 years.
  year = static_cast<int>((static_cast<int64_t>(year) + years) % 400);
  if (month == 2) return is_leap_year(year) ? 29 : 28;
  if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
  return 31;
}

int leap_years_since_1970(int year) {
  if (year < 1971) return 0;
  return leap_years_through(year - 1) - leap_years_through(1969);
}

uint32_t date_sec_sinc_epoch(const s_datetime* dt) {
  if (dt == nullptr || dt->year < 1970 || dt->month > 12) return 0;
  const int month = dt->month == 0 ? 1 : dt->month;
  const int day = dt->day == 0 ? 1 : dt->day;
  int64_t days = 365LL * (dt->year - 1970) + (day - 1) + leap_years_since_1970(dt->year) +
                 month2days[static_cast<std::size_t>(month)];
  if (month > 2 && is_leap_year(dt->year)) ++days;
  const int64_t secs =
      days * kSecondsPerDay + dt->hours * 3600LL + dt->min * 60LL + dt->sec - dt->zone * 3600LL;
  // Before the epoch or past 2106 the count has no 32-bit value.
  if (secs < 0 || secs > static_cast<int64_t>(UINT32_MAX)) return 0;
  return static_cast<uint32_t>(secs);
}

void sec_since_epoch_date(s_datetime* dt, uint32_t sec, int zone) {
  if (dt == nullptr) return;
  // In 64 bits: a zone east of UTC may carry the moment past the 32-bit
  // range, one west of it before the epoch.
  const int64_t local = static_cast<int64_t>(sec) + zone * 3600LL;
  int64_t days = local / kSecondsPerDay;
  int64_t rest = local % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  int year = 1970;
  while (days < 0) days += days_in_year(--year);
  while (days >= days_in_year(year)) days -= days_in_year(year++);
  const bool leap = is_leap_year(year);
  int month = 12;
  while (month > 1 && days < month2days[static_cast<std::size_t>(month)] + (leap && month > 2 ? 1 : 0))
    --month;
  const int64_t day = days - month2days[static_cast<std::size_t>(month)] - (leap && month > 2 ? 1 : 0) + 1;

  dt->year = static_cast<uint16_t>(year);
  dt->month = static_cast<uint8_t>(month);
  dt->day = static_cast<uint8_t>(day);
  dt->hours = static_cast<uint8_t>(rest / 3600);
  dt->min = static_cast<uint8_t>(rest % 3600 / 60);
  dt->sec = static_cast<uint8_t>(rest % 60);
  dt->msec = 0;
  dt->zone = static_cast<int8_t>(zone);
}
