// Dates of the store: the terminal's clock and time zone, checks, and the
// arithmetic in whole seconds (milliseconds are carried, never computed with).
#pragma once

#include <cstdint>

#include "varlib/varlib_types.h"

// Seconds of a common and of a leap year.
inline constexpr uint32_t VARLIB_YEAR_SECONDS = 31536000;
inline constexpr uint32_t VARLIB_LEAP_YEAR_SECONDS = 31622400;

// The last year a date may have.
inline constexpr uint16_t VARLIB_YEAR_MAX = 9999;

// 0, or the code of the first failing check: year above VARLIB_YEAR_MAX
// (-33112), month (-33116), day (-33117), hours (-33118), minutes (-33119),
// seconds (-33120), milliseconds (-33121), zone (-33123), 24:00:00 exceeded
// (-33122). The empty date is valid.
int ValidateDatetime(const tml_datetime* dt);

// The platform's time zone in hours (-12 .. 13). When the platform cannot
// tell, the system variable cvbr.time_zone when it holds an integer in that
// range, else 0.
int VarlibGetCurrentTimezone();

// The platform's local date and time, msec 0, zone the current time zone;
// 0, or -33124 when the clock cannot be read (*dt is then left alone).
int VarlibGetCurrentDatetime(tml_datetime* dt);

// The local date, in the current time zone, of `sec` seconds since
// 1970-01-01 00:00:00 GMT; a moment that the zone would put before 1970
// gives 1970-01-01 00:00:00. msec 0, zone the current time zone.
void SecSinceEpoch2Date(tml_datetime* dt, uint32_t sec);

// Seconds since the start of the date's year; month 0 counts as January,
// day 0 as the first.
uint32_t Date2SecInYear(const tml_datetime* dt);
// The month, day and time of `sec` seconds into the year dt->year (which is
// read, not changed); msec 0, zone left alone.
void SecInYear2Date(uint32_t sec, tml_datetime* dt);

// `dt` moved by `addition` seconds into *out (which may be dt); the zone is
// copied, msec becomes 0. Always 0.
int ChangeDatetime(const tml_datetime* dt, int32_t addition, tml_datetime* out);

// Negative, 0 or positive as `a` lies before, at or after `b`, both taken
// to GMT through their zones; milliseconds are not compared.
int VarlibCompareDatetime(const tml_datetime* a, const tml_datetime* b);
