#include "utils/tracelog/tracelog_state.h"

#include <cstdio>
#include <ctime>

#include "utils/common/common_globals.h"
#include "utils/common/error_codes.h"
#include "utils/common/module_state.h"

namespace {

int host_clock(uint64_t* t) {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return -1;
  tm local{};
  if (localtime_r(&now.tv_sec, &local) == nullptr) return -1;
  const uint64_t seconds = static_cast<uint64_t>((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec);
  *t = seconds * 100 + static_cast<uint64_t>(now.tv_nsec / 10'000'000);
  return 0;
}

// Before power-on only the starting task runs.
int main_task(uint32_t* id) {
  *id = mainTaskID;
  return 0;
}

// Unbuffered: each write reaches the stream whole.
void to_stderr(const char* text, std::size_t size) {
  std::fwrite(text, 1, size, stderr);
}

bool no_printer() { return false; }

int no_print(const char*) { return 0; }

int no_system_log(unsigned long, const char*, const char*) { return LOGGER_ERR_INTERNAL; }

const zuk::StateReset reset_tracelog{"tracelog", [] {
                                       tracelog().reset();
                                       __trace_module = trace_module_list::MAIN_APP;
                                     }};

}  // namespace

TraceLog::TraceLog()
    : clock(host_clock),
      task_id(main_task),
      stream(to_stderr),
      file(nullptr),
      has_printer(no_printer),
      print(no_print),
      syslog(no_system_log) {}

void TraceLog::reset() {
  *this = TraceLog{};
}

TraceLog& tracelog() {
  static TraceLog state;
  return state;
}
