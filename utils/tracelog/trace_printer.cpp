// Trace lines on the terminal's printer: the printer form of posted lines
// that the system log could not take, and notes of traces from other tasks.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "utils/tracelog/active_line.h"
#include "utils/tracelog/tracelog.h"
#include "utils/tracelog/tracelog_state.h"

namespace {

constexpr std::size_t kPrinterColumns = 24;
constexpr std::size_t kViolationChars = 32;

// Calls `fn` with each non-empty line of `text`, terminated in a local
// buffer of N bytes (longer lines are cut to fit).
template <std::size_t N, typename Fn>
void for_each_line(std::string_view text, Fn fn) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    if (end > 0) {
      char line[N];
      const std::size_t n = std::min(end, N - 1);
      std::memcpy(line, text.data(), n);
      line[n] = '\0';
      fn(line);
    }
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

}  // namespace

void tracelog_print(const char* str) {
  if (str == nullptr) return;
  TraceLog& log = tracelog();
  std::string_view rest(str);
  while (!rest.empty()) {
    char slice[kPrinterColumns + 1];
    const std::size_t n = std::min(rest.size(), kPrinterColumns);
    std::memcpy(slice, rest.data(), n);
    slice[n] = '\0';
    log.print(slice);
    rest.remove_prefix(n);
  }
}

void tracelog_print_format(const char* str) {
  if (str == nullptr || !tracelog().has_printer()) return;
  for_each_line<TRACE_LINE_SIZE>(str, [](const char* line) { tracelog_print(line); });
}

void tracelog_violation(const char* fmt) {
  if (fmt == nullptr) return;
  // The printer traces what it prints, from this same task: that trace
  // would be a violation again, noted on the printer again, without end.
  const zuk::TraceActiveLine note;
  if (!note.taken()) return;
  const std::string_view start(fmt, strnlen(fmt, kViolationChars));
  for_each_line<kViolationChars + 1>(start, [](const char* line) { tracelog().print(line); });
}
