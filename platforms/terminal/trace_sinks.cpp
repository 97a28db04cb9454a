#include "platforms/terminal/trace_sinks.h"

#include <cstdint>
#include <cstring>

#include "platforms/terminal/datetime/datetime.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "platforms/terminal/filemngt/file_op_cut.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
#include "platforms/terminal/task_ident.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "utils/tracelog/tracelog_state.h"

namespace {

constexpr const char* kTraceFileName = "tracelog";
constexpr int kPathSize = 81;

// One line per call, opened and closed each time so that every line reaches
// the file at once.
int append_to_trace_file(const char* line, bool first_of_run) {
  // The trace's own file work is not the work that a simulated power cut
  // is aimed at: it is neither counted nor cut.
  const zuk::terminal::CutPause not_the_work_under_test;
  char path[kPathSize];
  if (FileOpFileName(ST_TRACELOG, kTraceFileName, path, sizeof path) < 0) return -1;

  if (first_of_run) {
    FileOpFileRemove(path);
    FileOpFileCreate(path);
  }

  const uint32_t fid = FileOpFileOpen(path, "a");
  if (fid == 0) return 0;
  // Lines are at most TRACE_LINE_SIZE - 1 long, so the 16-bit length holds
  // them; a longer text from elsewhere is cut rather than wrapped.
  const std::size_t length = std::strlen(line);
  if (length < TRACE_LINE_SIZE) {
    // The line and its break in one write: one trip to the disk per line.
    char whole[TRACE_LINE_SIZE + 1];
    std::memcpy(whole, line, length);
    whole[length] = '\n';
    FileOpFileWrite(fid, whole, static_cast<uint16_t>(length + 1));
  } else {
    FileOpFileWrite(fid, line, static_cast<uint16_t>(length > UINT16_MAX ? UINT16_MAX : length));
    FileOpFileWrite(fid, "\n", 1);
  }
  FileOpFileClose(fid);
  return 0;
}

bool terminal_has_printer() { return (terminal_info.capabilities & HW_PRINTER) != 0; }

}  // namespace

void tracelog_platform_init() {
  TraceLog& log = tracelog();
  log.clock = GetCurLocTime;
  log.task_id = PsyTaskIdentThis;
  log.file = append_to_trace_file;
  log.has_printer = terminal_has_printer;
  log.print = HmiPrinterPrint;
}
