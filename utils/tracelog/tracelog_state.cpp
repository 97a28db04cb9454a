#include "utils/tracelog/tracelog_state.h"

#include "platforms/terminal/datetime/datetime.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
#include "utils/logger/syslog.h"

namespace {

int platform_clock(uint64_t* t) {
  return GetCurLocTime(t);
}

int platform_print(const char* line) {
  return HmiPrinterPrint(line);
}

int system_log(unsigned long severity, const char* module_name, const char* message) {
  return syslog_rec(severity, module_name, message);
}

}  // namespace

TraceLog::TraceLog() : clock(platform_clock), print(platform_print), syslog(system_log) {}

void TraceLog::reset() {
  *this = TraceLog{};
}

TraceLog& tracelog() {
  static TraceLog state;
  return state;
}
