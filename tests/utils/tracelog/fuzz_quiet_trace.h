// The trace of a fuzz entry point: no line goes anywhere, as if every line
// came from another task, so that the time goes to inputs rather than to a
// log of them. Call it after any set-up or state reset, which restores the
// trace's own sinks.
#pragma once

#include <cstdint>

#include "utils/common/common_globals.h"
#include "utils/tracelog/tracelog_state.h"

namespace zuk_fuzz {

inline void quiet_trace() {
  TraceLog& trace = tracelog();
  trace.task_id = [](std::uint32_t* id) {
    *id = mainTaskID + 1;
    return 0;
  };
  trace.print = [](const char*) { return 0; };
}

}  // namespace zuk_fuzz
