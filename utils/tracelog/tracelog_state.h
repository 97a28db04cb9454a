// The trace log's state: the re-entrance flag, the first-line-of-run flag,
// the buffer of posted lines and the sinks it writes to, in one record so
// that tests can replace them and start a new run.
//
// The trace sits below every other library, so the sinks that need the
// platform or the logger are installed at power-on (the platform layer's
// tracelog_platform_init, the logger's log_init). Until then a line goes to
// the standard error stream only, stamped with the host's clock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "utils/tracelog/tracelog.h"

struct TraceLog {
  bool tracelog_active = false;          // a line is being built and written
  bool first = true;                     // the next file write is the run's first
  char trace_buf[TRACE_LINE_SIZE] = {};  // the line of the posted trace

  // Local time in hundredths of a second since midnight or longer; 0 on success.
  int (*clock)(uint64_t* t);
  // The calling task's identifier; 0 on success. Only mainTaskID traces.
  int (*task_id)(uint32_t* id);
  // Writes `size` bytes of lines, each with its break, to the standard
  // error stream.
  void (*stream)(const char* text, std::size_t size);
  // Appends one line to the trace file, emptying the file first when
  // `first_of_run`; negative when the file cannot even be named (the run's
  // first line is then still to come), else 0.
  int (*file)(const char* line, bool first_of_run);
  // Whether the terminal has a printer for posted lines.
  bool (*has_printer)();
  // Prints one line on the terminal's printer.
  int (*print)(const char* line);
  // Records a posted line in the system log; non-zero when it cannot.
  int (*syslog)(unsigned long severity, const char* module_name, const char* message);

  TraceLog();
  // Back to the start of a run, writing to the standard error stream only.
  void reset();
};

// The one trace log.
TraceLog& tracelog();
