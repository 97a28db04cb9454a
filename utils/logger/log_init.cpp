#include "utils/logger/logger.h"

#include "utils/logger/syslog.h"
#include "utils/tracelog/tracelog_state.h"

int log_init() {
  tracelog().syslog = syslog_rec;
  return 0;
}
