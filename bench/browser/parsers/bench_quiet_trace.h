// The trace written as the program writes it, but kept nowhere: the tests'
// fixtures collect its lines, which would grow with every iteration, and the
// standard error stream would bury the figures.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "utils/tracelog/tracelog_state.h"

inline void bench_quiet_trace() {
  TraceLog& log = tracelog();
  log.file = nullptr;
  log.syslog = [](unsigned long, const char*, const char*) { return 0; };
  if (std::freopen("/dev/null", "w", stderr) == nullptr) std::abort();
}
