// The trace's re-entrance guard: whatever the trace calls while it writes a
// line or prints a note (the file, the system log, the printer) may trace in
// turn, and such a trace must be dropped, not written or reported again.
#pragma once

#include "utils/tracelog/tracelog_state.h"

namespace zuk {

// Holds tracelog_active for one line or note; `taken` is false when the
// trace was already under way, and the new line or note is then dropped.
class TraceActiveLine {
 public:
  TraceActiveLine() : taken_(!tracelog().tracelog_active) {
    if (taken_) tracelog().tracelog_active = true;
  }
  ~TraceActiveLine() {
    if (taken_) tracelog().tracelog_active = false;
  }
  TraceActiveLine(const TraceActiveLine&) = delete;
  TraceActiveLine& operator=(const TraceActiveLine&) = delete;
  bool taken() const { return taken_; }

 private:
  bool taken_;
};

}  // namespace zuk
