#include "utils/logger/syslog.h"

#include "utils/common/error_codes.h"

int syslog_rec(unsigned long, const char*, const char*) {
  // No logger is initialised yet, so no record can be made.
  return LOGGER_ERR_INTERNAL;
}
