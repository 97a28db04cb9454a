#include "platforms/terminal/datetime/datetime.h"

#include <cstdlib>

#include "platforms/simulator/simulation/api/psy.h"

namespace {

constexpr int64_t kSecondsPerHour = 3600;
// The two clocks are read one after the other; a second may tick between the
// reads, which must not turn +1 h (3600 s) into 3599 s and so into 0 h.
constexpr int64_t kReadSlack = 30;

}  // namespace

int GetDateTime(DATETIME* date) {
  if (date == nullptr) return DATETIME_ERR_FAILED;
  uint32_t day = 0;
  uint32_t time = 0;
  if (psyDateTimeGet(&day, &time) != 0) return DATETIME_ERR_FAILED;
  date->year = static_cast<uint16_t>(day >> 16);
  date->month = static_cast<uint8_t>(day >> 8);
  date->day = static_cast<uint8_t>(day);
  date->hour = static_cast<uint8_t>(time >> 16);
  date->min = static_cast<uint8_t>(time >> 8);
  date->sec = static_cast<uint8_t>(time);
  return 0;
}

uint32_t GetTimeTicks() {
  return psyGetTicks();
}

int GetCurTimezone(int* tz) {
  if (tz == nullptr) return DATETIME_ERR_FAILED;
  uint32_t utc = 0;
  psyTime_t local = 0;
  if (psyGMTimeGet(&utc) != 0 || psyTimeGet(&local) != 0) return DATETIME_ERR_FAILED;
  if (utc == 0 || local == 0) return DATETIME_ERR_FAILED;
  const int64_t diff = static_cast<int64_t>(local / 100) - static_cast<int64_t>(utc);
  // Whole hours toward zero, computed on the magnitude.
  const int64_t hours = (std::llabs(diff) + kReadSlack) / kSecondsPerHour;
  const int64_t zone = diff < 0 ? -hours : hours;
  if (zone < -12 || zone > 13) return DATETIME_ERR_FAILED;
  *tz = static_cast<int>(zone);
  return 0;
}

int GetCurLocTime(uint64_t* t) {
  if (t == nullptr) return DATETIME_ERR_FAILED;
  psyTime_t local = 0;
  if (psyTimeGet(&local) != 0) return DATETIME_ERR_FAILED;
  *t = local;
  return 0;
}
