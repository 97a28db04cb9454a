// The terminal's clock and time zone as the store sees them.
#include "platforms/terminal/datetime/datetime.h"
#include "utils/common/calendar.h"
#include "varlib/datetime.h"
#include "varlib/var_peek.h"
#include "varlib/varlib.h"

namespace {

constexpr int kZoneMin = -12;
constexpr int kZoneMax = 13;

}  // namespace

int VarlibGetCurrentTimezone() {
  int zone = 0;
  if (GetCurTimezone(&zone) == 0) return zone;
  // A platform that cannot tell its zone leaves it to the configuration.
  const auto configured = varlib_peek_int(system_scope, "cvbr.time_zone");
  if (configured && *configured >= kZoneMin && *configured <= kZoneMax) return *configured;
  return 0;
}

int VarlibGetCurrentDatetime(tml_datetime* dt) {
  DATETIME now{};
  if (dt == nullptr || GetDateTime(&now) != 0) return VARLIB_ERR_DATETIME_GET;
  dt->year = now.year;
  dt->month = now.month;
  dt->day = now.day;
  dt->hours = now.hour;
  dt->min = now.min;
  dt->sec = now.sec;
  dt->msec = 0;
  dt->zone = static_cast<int8_t>(VarlibGetCurrentTimezone());
  return 0;
}

void SecSinceEpoch2Date(tml_datetime* dt, uint32_t sec) {
  const int zone = VarlibGetCurrentTimezone();
  // West of GMT the first hours of 1970 would fall into 1969.
  if (zone >= 0 || static_cast<int64_t>(sec) >= -zone * 3600LL)
    sec_since_epoch_date(dt, sec, zone);
  else
    *dt = tml_datetime{1970, 1, 1, 0, 0, 0, 0, static_cast<int8_t>(zone)};
}
