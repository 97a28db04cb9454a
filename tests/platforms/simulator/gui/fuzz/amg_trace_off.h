// The message service's fuzz entry points trace nothing: a line on the error
// stream for each input would slow the fuzzer down.
#pragma once

#include "utils/common/common_globals.h"
#include "utils/tracelog/tracelog_state.h"

inline void amg_fuzz_trace_off() {
  static const bool done = [] {
    mainTaskID = 0;
    TraceLog& trace = tracelog();
    trace.task_id = [](uint32_t* id) {
      *id = mainTaskID + 1;
      return 0;
    };
    trace.print = [](const char*) { return 0; };
    return true;
  }();
  static_cast<void>(done);
}
