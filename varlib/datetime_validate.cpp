/*
 * Checks a date field by field and gives the code of the first field out of range, so that
 * conversions can refuse it.
 */
#include "utils/common/calendar.h"
#include "varlib/datetime.h"
#include "varlib/varlib_errors.h"

int ValidateDatetime(const tml_datetime* dt) {
  if (dt == nullptr || is_empty_date(*dt)) return 0;
  // Every date pattern writes four digits of year.
  if (dt->year > VARLIB_YEAR_MAX) return VARLIB_ERR_INVALID_VALUE;
  if (dt->month == 0 || dt->month > 12) return VARLIB_ERR_DATE_MONTH;
  // Needs the month checked first, as the day limit depends on it; 29 February passes only in leap
  // years.
  if (dt->day == 0 || dt->day > days_in_month(dt->month, dt->year)) return VARLIB_ERR_DATE_DAY;
  if (dt->hours > 24) return VARLIB_ERR_DATE_HOUR;
  if (dt->min > 59) return VARLIB_ERR_DATE_MINUTES;
  if (dt->sec > 59) return VARLIB_ERR_DATE_SECONDS;
  if (dt->msec > 999) return VARLIB_ERR_DATE_MSEC;
  if (dt->zone > 13 || dt->zone < -12) return VARLIB_ERR_DATE_ZONE;
  if (dt->hours == 24 && (dt->min != 0 || dt->sec != 0)) return VARLIB_ERR_DATE_MIDNIGHT;
  return 0;
}
