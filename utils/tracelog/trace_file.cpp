// The trace file: one line per trace, handed to the file sink the platform
// layer installs; without one, lines reach the standard error stream only.
#include "utils/tracelog/tracelog.h"
#include "utils/tracelog/tracelog_state.h"

void put_to_file(const char* str) {
  TraceLog& log = tracelog();
  if (str == nullptr || log.file == nullptr) return;
  // The file holds the lines of the current run only.
  if (log.file(str, log.first) >= 0) log.first = false;
}
