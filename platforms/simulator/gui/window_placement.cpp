/*
 * Pulls window positions back inside the desktop size held in sinfo.
 */
#include "platforms/simulator/gui/window_globals.h"
#include "platforms/simulator/gui/window_helpers.h"

namespace {

int keep_visible(int pos, int size, int desktop) {
  if (pos + size > desktop) pos = desktop - size;
  // A window larger than the desktop starts at 0.
  return pos < 0 ? 0 : pos;
}

}  // namespace

int verifyVisibilityX(int x, int sx) { return keep_visible(x, sx, sinfo.smaxx); }

int verifyVisibilityY(int y, int sy) { return keep_visible(y, sy, sinfo.smaxy); }
