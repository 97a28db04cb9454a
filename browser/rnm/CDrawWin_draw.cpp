// The drawing window's primitives: clip to the window, then the canvas.
#include "browser/rnm/CDrawWin.h"

#include <algorithm>

#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"

namespace zuk::rnm {

// Works in window coordinates and overwrites the arguments even when it returns false. With x 10
// and width 100, a span at 5 of width 20 becomes one at 10 of width 15.
bool CDrawWin::check_boundaries(coord& cx, coord& cy, coord& w, coord& h) const {
  int nx = cx;
  int ny = cy;
  int nw = w;
  int nh = h;
  if (nx < x) {
    nw -= x - nx;
    nx = x;
  }
  if (ny < y) {
    nh -= y - ny;
    ny = y;
  }
  if (nw < 0 || nh < 0) nw = nh = 0;
  // The far limits are measured from the already moved nx and ny, so this must follow the
  // near-side clipping.
  nw = std::min(nw, x + width - nx);
  nh = std::min(nh, y + height - ny);
  cx = nx;
  cy = ny;
  w = nw;
  h = nh;
  return nw >= 1 && nh >= 1;
}

// The canvas's own code is kept in the error record, cut to 16 bits, while callers get the one
// rendering code.
int CDrawWin::canvas_failed(int rc) const {
  RNM_TRACE_FAIL();
  rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
  return RNM_ERR_RENDERING;
}

int CDrawWin::draw_rect(coord rx, coord ry, coord w, coord h, Color color, const drawing_pattern* pattern) {
  if (canvas == nullptr) return RNM_ERR_RUNTIME;
  // Being wholly outside the window is a success with nothing drawn, not an error.
  if (!check_boundaries(rx, ry, w, h)) return 0;
  const int rc = HmiCanvRect(canvas, to16(rx), to16(ry), to16(w), to16(h), color, pattern, direct_draw);
  return rc < 0 ? canvas_failed(rc) : 0;
}

int CDrawWin::map_canvas(const HmiCanv* src, coord w, coord h, coord mx, coord my, int t_color) {
  if (canvas == nullptr) return RNM_ERR_RUNTIME;
  // Clipping moves mx and my, so the originals are kept to find which part of the source to skip:
  // an image placed at -8 in a window at 0 is copied from source column 8.
  const coord ox = mx;
  const coord oy = my;
  if (!check_boundaries(mx, my, w, h)) return 0;
  const int rc = HmiMapCanv(src, to16(mx - ox), to16(my - oy), to16(w), to16(h), canvas,
                            to16(mx), to16(my), t_color == 255 ? -1 : t_color, direct_draw);
  return rc < 0 ? canvas_failed(rc) : 0;
}

int CDrawWin::draw_hor_line(coord lx, coord ly, coord len, coord thick, int style, Color color) {
  if (canvas == nullptr) return RNM_ERR_RUNTIME;
  if (!check_boundaries(lx, ly, len, thick)) return 0;
  const int rc = HmiCanvHLine(canvas, to16(lx), to16(ly), to16(len), to16(thick), style, color, direct_draw);
  return rc < 0 ? canvas_failed(rc) : 0;
}

int CDrawWin::draw_vert_line(coord lx, coord ly, coord len, coord thick, int style, Color color) {
  if (canvas == nullptr) return RNM_ERR_RUNTIME;
  // For a vertical line the thickness is the width and the length is the height, hence the swapped
  // order.
  if (!check_boundaries(lx, ly, thick, len)) return 0;
  const int rc = HmiCanvVLine(canvas, to16(lx), to16(ly), to16(len), to16(thick), style, color, direct_draw);
  return rc < 0 ? canvas_failed(rc) : 0;
}

// The top right and bottom left corner pixels get lu_color, because the bottom line starts one
// pixel in and the right one a pixel down.
int CDrawWin::render_3d_frame(coord fx, coord fy, coord w, coord h, Color lu_color, Color rl_color) {
  if (canvas == nullptr) return RNM_ERR_RUNTIME;
  int rc = draw_hor_line(fx, fy, w, 1, borderSolid, lu_color);
  if (rc == 0) rc = draw_vert_line(fx, fy + 1, h - 1, 1, borderSolid, lu_color);
  if (rc == 0) rc = draw_hor_line(fx + 1, fy + h - 1, w - 1, 1, borderSolid, rl_color);
  if (rc == 0) rc = draw_vert_line(fx + w - 1, fy + 1, h - 1, 1, borderSolid, rl_color);
  return rc;
}

// The sides are shortened so that no corner is painted twice. A 10 x 8 frame of thickness 2 takes
// a 10-long top, a 6-long right side, an 8-long bottom and a 4-long left side.
int CDrawWin::render_frame(coord fx, coord fy, coord w, coord h, coord thick, int style, Color color) {
  if (canvas == nullptr) return RNM_ERR_RUNTIME;
  int rc = draw_hor_line(fx, fy, w, thick, style, color);
  if (rc == 0) rc = draw_vert_line(fx + w - thick, fy + thick, h - thick, thick, style, color);
  if (rc == 0) rc = draw_hor_line(fx, fy + h - thick, w - thick, thick, style, color);
  if (rc == 0) rc = draw_vert_line(fx, fy + thick, h - 2 * thick, thick, style, color);
  return rc;
}

// Clipping comes before the frame is laid out, so all four sides are drawn around the visible
// part; render_frame alone would lose the sides that lie outside.
int CDrawWin::crop_n_draw_frame(coord fx, coord fy, coord w, coord h, coord thick, int style,
                                Color color) {
  if (canvas == nullptr) return RNM_ERR_RUNTIME;
  if (!check_boundaries(fx, fy, w, h)) return 0;
  return render_frame(fx, fy, w, h, thick, style, color);
}

}  // namespace zuk::rnm
