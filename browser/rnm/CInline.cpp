/*
 * Manages the canvas behind an inline element: creation at the size inside the margins, mapping
 * onto the window, and release. Width, height and margins have to be settled before init_canvas,
 * because draw_alt computes the mapped size from them again. A canvas that is not pinned is freed
 * when drawn outside the window, so the element must build it again before it can show.
 */
#include "browser/rnm/CInline.h"

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CTargetCanvas.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"

namespace zuk::rnm {

CInline::~CInline() { destroy_canvas(); }

int CInline::init_canvas(coord bpp) {
  if (x == -1) return 0;
  if (bpp == 0) bpp = CTargetCanvas::canvas_depth();
  // The old canvas goes first, since HmiCanvInit fills the same structure. An element of width 112
  // with side margins of 6 gets a canvas 100 wide.
  destroy_canvas();
  const auto w = width - lm - rm;
  const auto h = height - tm - bm;
  if (const int rc = HmiCanvInit(&canvas, w, h, bpp, 0); rc < 0) {
    rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
    RNM_TRACE_FAIL();
    return RNM_ERR_MEMORY;
  }
  return 0;
}

void CInline::destroy_canvas() {
  if (canvas.bm != nullptr || canvas.acb != nullptr) HmiCanvFree(&canvas);
}

void CInline::clear_canvas(Color color) { HmiCanvClear(&canvas, color); }

void CInline::set_margins(coord top, coord bottom, coord left, coord right) {
  tm = top;
  bm = bottom;
  lm = left;
  rm = right;
}

void CInline::global_coord(coord& ax, coord& ay, const CDrawWin& win) const {
  win.global_pos(x + lm, y + tm, ax, ay);
}

int CInline::draw_alt(Color /*bgrnd*/, CDrawWin& win, int transp) {
  const int key = transp != 0 ? COLOR_TRANSP : 0xFF;
  if (canvas.bm == nullptr || width == 0 || height == 0) return 0;
  if (inside_win(win) == 0 && pin_canvas == 0) {
    destroy_canvas();
    return 0;
  }
  coord gx = 0;
  coord gy = 0;
  global_coord(gx, gy, win);
  const int rc = win.map_canvas(&canvas, width - lm - rm, height - tm - bm, gx, gy, key);
  if (rc < 0) RNM_TRACE_FAIL();
  return rc < 0 ? rc : 0;
}

}  // namespace zuk::rnm
