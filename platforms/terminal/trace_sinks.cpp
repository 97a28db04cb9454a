#include "platforms/terminal/trace_sinks.h"

#include <cstdint>
#include <cstring>

#include "platforms/simulator/simulation/api/psy_file.h"
#include "platforms/terminal/datetime/datetime.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "platforms/terminal/filemngt/file_op_cut.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
#include "platforms/terminal/task_ident.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "utils/common/module_state.h"
#include "utils/tracelog/tracelog_state.h"

namespace {

constexpr const char* kTraceFileName = "tracelog";
constexpr int kPathSize = 81;

// The trace file, open from the first line of a run until shut-down: a line
// costs one write, no open and close. Each write is unbuffered, so every
// traced line is on disk at once.
struct TraceFile {
  uint32_t fid = 0;

  void close() {
    if (fid != 0) FileOpFileClose(fid);
    fid = 0;
  }
};

TraceFile& trace_file() {
  static TraceFile file;
  return file;
}

const zuk::StateReset reset_trace_file{"trace_file", [] { trace_file().close(); }};

// The line and its break, in one write when it fits the trace's lines.
int write_line(uint32_t fid, const char* line) {
  // Lines are at most TRACE_LINE_SIZE - 1 long, so the 16-bit length holds
  // them; a longer text from elsewhere is cut rather than wrapped.
  const std::size_t length = std::strlen(line);
  if (length < TRACE_LINE_SIZE) {
    char whole[TRACE_LINE_SIZE + 1];
    std::memcpy(whole, line, length);
    whole[length] = '\n';
    return FileOpFileWrite(fid, whole, static_cast<uint16_t>(length + 1));
  }
  if (const int rc = FileOpFileWrite(fid, line, static_cast<uint16_t>(length > UINT16_MAX ? UINT16_MAX : length));
      rc != 0)
    return rc;
  return FileOpFileWrite(fid, "\n", 1);
}

int append_to_trace_file(const char* line, bool first_of_run) {
  // The trace's own file work is not the work that a simulated power cut
  // is aimed at: it is neither counted nor cut.
  const zuk::terminal::CutPause not_the_work_under_test;
  TraceFile& file = trace_file();
  // A line to the open file costs its write alone: the name is formed only
  // to open the file. A file that went away under its handle (the file
  // system was reset, say) is opened again, once, for this line.
  bool again = false;
  if (!first_of_run && file.fid != 0) {
    if (write_line(file.fid, line) == 0) return 0;
    file.close();
    again = true;
  }
  char path[kPathSize];
  if (FileOpFileName(ST_TRACELOG, kTraceFileName, path, sizeof path) < 0) return -1;
  if (first_of_run) {
    file.close();
    FileOpFileRemove(path);
    FileOpFileCreate(path);
  }
  // Opened outside the application's open files, which it would otherwise
  // hold one of for the whole run.
  if (file.fid == 0) file.fid = zuk::sim::psy_file_open_unlisted(path, "a");
  if (file.fid == 0) return 0;
  if (write_line(file.fid, line) == 0 || again) return 0;
  file.close();
  file.fid = zuk::sim::psy_file_open_unlisted(path, "a");
  if (file.fid != 0) (void)write_line(file.fid, line);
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
