// The trace of a fuzz entry point: every line is formatted, so that the
// sanitizers see its arguments read, and then goes nowhere (no stream, file,
// printer or system log), so that the time goes to inputs rather than to a
// log of them. Call it after any set-up or state reset, which restores the
// trace's own sinks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "utils/tracelog/tracelog_state.h"

namespace zuk_fuzz {

inline void quiet_trace() {
  TraceLog& trace = tracelog();
  // No line keeps its time: the host's clock is not asked for it.
  trace.clock = [](std::uint64_t* t) {
    *t = 0;
    return 0;
  };
  trace.stream = [](const char*, std::size_t) {};
  trace.file = [](const char*, bool) { return 0; };
  trace.has_printer = [] { return false; };
  trace.print = [](const char*) { return 0; };
  trace.syslog = [](unsigned long, const char*, const char*) { return 0; };
}

}  // namespace zuk_fuzz
