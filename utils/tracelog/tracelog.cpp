// Interim trace sink: lines go to the standard error stream until the trace
// file, clock prefix and system-log copy are wired up.
#include "utils/tracelog/tracelog.h"

#include <cstdio>

trace_module_list __trace_module = MAIN_APP;

namespace {

void emit(const char* fmt, va_list ap) {
  std::vfprintf(stderr, fmt, ap);
  std::fputc('\n', stderr);
}

}  // namespace

void __trace_impl(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  emit(fmt, ap);
  va_end(ap);
}

void tracelog_post(unsigned long, trace_module_list, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  emit(fmt, ap);
  va_end(ap);
}

void tracelog_cv_post(unsigned long, trace_module_list, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  emit(fmt, ap);
  va_end(ap);
}
