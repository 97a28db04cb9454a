// The trace file: one line per trace, opened and closed for each so that
// every line reaches the file at once.
#include <cstdint>
#include <cstring>

#include "platforms/terminal/filemngt/file_op.h"
#include "platforms/terminal/filemngt/file_op_cut.h"
#include "utils/tracelog/tracelog.h"
#include "utils/tracelog/tracelog_state.h"

namespace {

constexpr const char* kTraceFileName = "tracelog";
constexpr int kPathSize = 81;

}  // namespace

void put_to_file(const char* str) {
  if (str == nullptr) return;
  // The trace's own file work is not the work that a simulated power cut
  // is aimed at: it is neither counted nor cut.
  const zuk::terminal::CutPause not_the_work_under_test;
  char path[kPathSize];
  if (FileOpFileName(ST_TRACELOG, kTraceFileName, path, sizeof path) < 0) return;

  TraceLog& log = tracelog();
  if (log.first) {
    // The file holds the lines of the current run only.
    log.first = false;
    FileOpFileRemove(path);
    FileOpFileCreate(path);
  }

  const uint32_t fid = FileOpFileOpen(path, "a");
  if (fid == 0) return;
  // Lines are at most TRACE_LINE_SIZE - 1 long, so the 16-bit length holds
  // them; a longer text from elsewhere is cut rather than wrapped.
  const std::size_t length = std::strlen(str);
  FileOpFileWrite(fid, str, static_cast<uint16_t>(length > UINT16_MAX ? UINT16_MAX : length));
  FileOpFileWrite(fid, "\n", 1);
  FileOpFileClose(fid);
}
