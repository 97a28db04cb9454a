// The bitmaps that do not change while the terminal runs (the scroll arrows,
// the drop-down arrow): read from their files once per power-on, at their
// first use, and shared by every screen after it.
#pragma once

#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "utils/common/result.h"

namespace zuk::rnm {

// The bitmap of the file `path` (a full name, FileOpFileName), read when it is
// first asked for; HmiFile2Canv's code when it cannot be read, which is tried
// again at the next call.
Result<const HmiCanv*> fixed_bitmap(const char* path);

}  // namespace zuk::rnm
