#include "browser/rnm/CRect.h"

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/rnm_error.h"

namespace zuk::rnm {

std::unique_ptr<CRect> CRect::ctor() {
  record_last_object(clss);
  return rnm_alloc<CRect>();
}

std::unique_ptr<CRect> CRect::ctor2(int16_t nx, int16_t ny, int16_t w, int16_t h) {
  record_last_object(clss);
  auto self = rnm_alloc<CRect>();
  if (self) self->set_rect(nx, ny, w, h);
  return self;
}

void CRect::set_rect(int16_t nx, int16_t ny, int16_t w, int16_t h) {
  x = x_glob = nx;
  y = y_glob = ny;
  width = w;
  height = h;
}

int CRect::fill(Color color, CDrawWin& win) const {
  const bool can_draw = win.direct_draw != 0 || (win.canvas != nullptr && win.canvas->bm != nullptr);
  if (!can_draw || width == 0 || height == 0) return 0;
  int16_t gx = 0;
  int16_t gy = 0;
  win.global_pos(x, y, gx, gy);
  const int rc = win.draw_rect(gx, gy, width, height, color, nullptr);
  if (rc < 0) RNM_TRACE_FAIL();
  return rc;
}

}  // namespace zuk::rnm
