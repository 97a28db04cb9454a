/*
 * Creates plain rectangles and paints them through a drawing window.
 */
#include "browser/rnm/CRect.h"

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/rnm_error.h"

namespace zuk::rnm {

std::unique_ptr<CRect> CRect::ctor() {
  record_last_object(clss);
  return rnm_alloc<CRect>();
}

std::unique_ptr<CRect> CRect::ctor2(coord nx, coord ny, coord w, coord h) {
  record_last_object(clss);
  auto self = rnm_alloc<CRect>();
  if (self) self->set_rect(nx, ny, w, h);
  return self;
}

void CRect::set_rect(coord nx, coord ny, coord w, coord h) {
  x = x_glob = nx;
  y = y_glob = ny;
  width = w;
  height = h;
}

// The colour goes to the place global_pos() gives for x and y; x_glob and y_glob are not read
// here.
int CRect::fill(Color color, CDrawWin& win) const {
  // A window drawing directly needs no canvas bitmap; otherwise both the canvas and its bitmap
  // must exist.
  const bool can_draw = win.direct_draw != 0 || (win.canvas != nullptr && win.canvas->bm != nullptr);
  if (!can_draw || width == 0 || height == 0) return 0;
  coord gx = 0;
  coord gy = 0;
  win.global_pos(x, y, gx, gy);
  const int rc = win.draw_rect(gx, gy, width, height, color, nullptr);
  if (rc < 0) RNM_TRACE_FAIL();
  return rc;
}

}  // namespace zuk::rnm
