// The trace log's state: the re-entrance flag, the first-line-of-run flag,
// the buffer of posted lines and the services it draws on, in one record so
// that tests can replace the clock and the sinks and start a new run.
#pragma once

#include <cstdint>

#include "utils/tracelog/tracelog.h"

struct TraceLog {
  bool tracelog_active = false;          // a line is being built and written
  bool first = true;                     // the next file write is the run's first
  char trace_buf[TRACE_LINE_SIZE] = {};  // the line of the posted trace

  // Local time in hundredths of a second; 0 on success.
  int (*clock)(uint64_t* t);
  // Prints one line on the terminal's printer.
  int (*print)(const char* line);
  // Records a posted line in the system log; non-zero when it cannot.
  int (*syslog)(unsigned long severity, const char* module_name, const char* message);

  TraceLog();
  // Back to the start of a run, with the platform's clock and sinks.
  void reset();
};

// The one trace log.
TraceLog& tracelog();
