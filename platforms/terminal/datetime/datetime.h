// Clock wrappers: the local calendar date and time, the tick counter, the
// time zone and the local time count. Failures give DATETIME_ERR_FAILED
// (-34520).
#pragma once

#include <cstdint>

#include "utils/common/pw_error_codes.h"

struct DATETIME {
  uint16_t year;
  uint8_t month;
  uint8_t day;
  uint8_t hour;
  uint8_t min;
  uint8_t sec;
};

// Local date and time; 0 or -34520.
int GetDateTime(DATETIME* date);

// Hundredths of a second since the platform's first tick request.
uint32_t GetTimeTicks();

// The local time zone in whole hours (-12 .. 13), into *tz; 0, or -34520 when
// the platform fails, a clock reads 0 or the zone lies outside that range.
int GetCurTimezone(int* tz);

// Local time in hundredths of a second since 1970-01-01 00:00 local time.
int GetCurLocTime(uint64_t* t);
