// A store whose terminal clock runs in a fixed time zone, two hours east of
// GMT without summer time, so that dates moved to and from local time come
// out the same on every host.
#pragma once

#include <cstdio>
#include <string>

#include "tests/utils/common/scoped_tz.h"
#include "tests/varlib/varlib_fixture.h"

class FixedZoneTest : public VarlibTest {
 public:
  static constexpr int kZone = 2;

  static tml_datetime date(int year, int month, int day, int hours = 0, int min = 0, int sec = 0,
                           int zone = kZone) {
    tml_datetime dt{};
    dt.year = static_cast<uint16_t>(year);
    dt.month = static_cast<uint8_t>(month);
    dt.day = static_cast<uint8_t>(day);
    dt.hours = static_cast<uint8_t>(hours);
    dt.min = static_cast<uint8_t>(min);
    dt.sec = static_cast<uint8_t>(sec);
    dt.zone = static_cast<int8_t>(zone);
    return dt;
  }

  // Every field of a date, for comparisons with readable failures.
  static std::string text(const tml_datetime& d) {
    char out[64];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d.%03d zone %d", d.year, d.month, d.day,
                  d.hours, d.min, d.sec, d.msec, d.zone);
    return out;
  }

 private:
  // Set before the store starts, put back after it has closed.
  ScopedTz zone_{"<+02>-2"};
};
