// Calendar arithmetic of the Gregorian calendar: weekdays, month lengths and
// seconds since 1970-01-01 00:00 UTC.
#pragma once

#include <array>
#include <cstdint>

// Date and time; zone in hours east of UTC. All zero is the empty date. The
// variable store names it tml_datetime (and takes zones -12 to 13).
struct s_datetime {
  uint16_t year;
  uint8_t month;
  uint8_t day;
  uint8_t hours;
  uint8_t min;
  uint8_t sec;
  uint16_t msec;
  int8_t zone;
};
static_assert(sizeof(s_datetime) == 12);

// Whether `dt` is the empty date: year to seconds all 0, whatever its
// milliseconds and zone.
inline bool is_empty_date(const s_datetime& dt) {
  return dt.year == 0 && dt.month == 0 && dt.day == 0 && dt.hours == 0 && dt.min == 0 && dt.sec == 0;
}

// Days before each month (1..12) in a common year; index 0 holds 0.
inline constexpr std::array<uint16_t, 13> month2days = {0,   0,   31,  59,  90,  120, 151,
                                                        181, 212, 243, 273, 304, 334};

// Weekday bits of day_of_week.
inline constexpr unsigned WD_MONDAY = 1;
inline constexpr unsigned WD_TUESDAY = 2;
inline constexpr unsigned WD_WEDNESDAY = 4;
inline constexpr unsigned WD_THURSDAY = 8;
inline constexpr unsigned WD_FRIDAY = 16;
inline constexpr unsigned WD_SATURDAY = 32;
inline constexpr unsigned WD_SUNDAY = 64;

bool is_leap_year(int year);

// The year of a two-digit year as EMV dates (YYMMDD) carry it: 00-49 are
// 2000-2049, 50-99 are 1950-1999.
constexpr int emv_full_year(int yy) { return yy < 50 ? 2000 + yy : 1900 + yy; }

// The weekday as one WD_* bit; 0 when the day is outside 1..31, the month
// outside 1..12 or the year outside 1500..2499, the years the tables cover.
unsigned day_of_week(int year, int month, int day);

// The steps of day_of_week: a code 0..6 of the year, of the month within it
// and of the day within the month (0 Saturday, 1 Sunday, 2 Monday ...);
// -1 when out of the covered range.
int get_year_code(int year);
int get_month_code(int year_code, int month, bool leap);
int get_day_code(int month_code, int day);

// 28..31. A month of 0 or less counts back from December of the year
// before, one above 12 on into the next year.
int days_in_month(int month, int year);

// Leap years from 1970 up to the year before `year`: the leap days that lie
// between 1970-01-01 and January 1 of `year`; 0 up to 1971.
int leap_years_since_1970(int year);

// Seconds since 1970-01-01 00:00 UTC of a local date and time in the zone
// dt->zone; month 0 counts as January and day 0 as day 1. 0 for a year
// before 1970, a month above 12, or a moment outside the 32-bit range.
uint32_t date_sec_sinc_epoch(const s_datetime* dt);

// The local date and time in `zone` (hours from UTC) of `sec` seconds since
// 1970-01-01 00:00 UTC; milliseconds 0, zone set to `zone`.
void sec_since_epoch_date(s_datetime* dt, uint32_t sec, int zone);
