#include "utils/tracelog/tracelog.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "utils/common/common_globals.h"
#include "utils/common/entry.h"
#include "utils/tracelog/active_line.h"
#include "utils/tracelog/err_description.h"
#include "utils/tracelog/tracelog_state.h"

trace_module_list __trace_module = trace_module_list::MAIN_APP;

namespace {

// Before the store runs there is no err.description to write.
zuk::Entry<void(const char*)> err_description_writer{"err_description_writer", [](const char*) {},
                                                     zuk::EntryNeed::required};

struct time_of_day {
  int hours, minutes, seconds, millis;
};

time_of_day local_time_of_day() {
  uint64_t hundredths = 0;
  if (tracelog().clock(&hundredths) != 0) hundredths = 0;  // a line without its time beats no line
  const uint64_t secs = hundredths / 100;
  return time_of_day{static_cast<int>(secs / 3600 % 24), static_cast<int>(secs / 60 % 60),
                     static_cast<int>(secs % 60), static_cast<int>(hundredths % 100 * 10)};
}

bool on_main_task() {
  uint32_t id = 0;
  return tracelog().task_id(&id) == 0 && id == mainTaskID;
}

void post(bool to_err_description, unsigned long severity, trace_module_list module, const char* fmt,
          va_list ap) {
  if (!on_main_task()) {
    tracelog_violation(fmt);
    return;
  }
  const zuk::TraceActiveLine line;
  if (!line.taken()) return;
  const char* text = tracelog_post_va(severity, module, fmt, ap);
  if (to_err_description && severity == 2) err_description_writer(text);
}

}  // namespace

err_description_writer_fn tracelog_set_err_description_writer(err_description_writer_fn fn) {
  return err_description_writer.install(fn);
}

namespace {

// The line into `buffer`, to the trace file and the standard error stream;
// the message's offset, and with `printer_form` the printer form made of it.
int trace_line_out(char* buffer, unsigned long severity, trace_module_list module, const char* fmt, va_list ap,
                   bool printer_form) {
  const time_of_day t = local_time_of_day();
  const char* module_name = tracelog_module_name(module);
  const char* severity_text = tracelog_severity(severity);

  int prefix = std::snprintf(buffer, TRACE_LINE_SIZE, "%2.2d:%2.2d:%2.2d.%3.3d %6s %4s ", t.hours, t.minutes,
                             t.seconds, t.millis, module_name, severity_text);
  if (prefix < 0) prefix = 0;
  buffer[prefix] = '\0';
  if (fmt != nullptr) {
    std::vsnprintf(buffer + prefix, TRACE_LINE_SIZE - static_cast<std::size_t>(prefix), fmt, ap);
  }
  const std::size_t message_len = std::strlen(buffer + prefix);
  const std::size_t line_len = static_cast<std::size_t>(prefix) + message_len;

  put_to_file(buffer);
  // The line and its break in one write.
  if (line_len + 1 < TRACE_LINE_SIZE) {
    buffer[line_len] = '\n';
    tracelog().stream(buffer, line_len + 1);
    buffer[line_len] = '\0';
  } else {
    tracelog().stream(buffer, line_len);
    tracelog().stream("\n", 1);
  }
  if (!printer_form) return prefix;

  // The printer form: no milliseconds, and the message on a line of its own.
  char head[TRACE_LINE_SIZE];
  const int head_len = std::snprintf(head, sizeof head, "%2.2d:%2.2d:%2.2d %6s %4s\n", t.hours, t.minutes,
                                     t.seconds, module_name, severity_text);
  // The short head is 4 characters shorter than the prefix, so the message
  // only moves towards the start and always fits.
  std::memmove(buffer + head_len, buffer + prefix, message_len + 1);
  std::memcpy(buffer, head, static_cast<std::size_t>(head_len));
  return head_len;
}

}  // namespace

char* tracelog_trace_string(char** trc, char* buffer, unsigned long severity, trace_module_list module,
                            const char* fmt, va_list ap) {
  const int message = trace_line_out(buffer, severity, module, fmt, ap, true);
  if (trc != nullptr) *trc = buffer + message;
  return buffer;
}

char* tracelog_post_va(unsigned long severity, trace_module_list module, const char* fmt, va_list ap) {
  TraceLog& log = tracelog();
  char* message = nullptr;
  tracelog_trace_string(&message, log.trace_buf, severity, module, fmt, ap);
  if (log.syslog(severity, tracelog_module_name(module), message) != 0) tracelog_print_format(log.trace_buf);
  return log.trace_buf;
}

void __trace_impl(const char* fmt, ...) {
  if (!on_main_task()) {
    tracelog_violation(fmt);
    return;
  }
  const zuk::TraceActiveLine line;
  if (!line.taken()) return;
  char buffer[TRACE_LINE_SIZE];
  va_list ap;
  va_start(ap, fmt);
  // Nobody reads this line's printer form.
  (void)trace_line_out(buffer, TRACE_NO_SEVERITY, __trace_module, fmt, ap, false);
  va_end(ap);
}

void tracelog_post(unsigned long severity, trace_module_list module, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  post(false, severity, module, fmt, ap);
  va_end(ap);
}

void tracelog_cv_post(unsigned long severity, trace_module_list module, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  post(true, severity, module, fmt, ap);
  va_end(ap);
}
