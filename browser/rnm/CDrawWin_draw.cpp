// The drawing window's primitives: clip to the window, then the canvas.
#include "browser/rnm/CDrawWin.h"

#include <algorithm>

#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"

namespace zuk::rnm {

bool CDrawWin::check_boundaries(int16_t& cx, int16_t& cy, int16_t& w, int16_t& h) const {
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
  nw = std::min(nw, x + width - nx);
  nh = std::min(nh, y + height - ny);
  cx = static_cast<int16_t>(nx);
  cy = static_cast<int16_t>(ny);
  w = static_cast<int16_t>(nw);
  h = static_cast<int16_t>(nh);
  return nw >= 1 && nh >= 1;
}

int CDrawWin::canvas_failed(int rc) const {
  RNM_TRACE_FAIL();
  rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
  return RNM_ERR_RENDERING;
}

int CDrawWin::draw_rect(int16_t rx, int16_t ry, int16_t w, int16_t h, Color color, const drawing_pattern* pattern) {
  if (canvas == nullptr) return RNM_ERR_RUNTIME;
  if (!check_boundaries(rx, ry, w, h)) return 0;
  const int rc = HmiCanvRect(canvas, rx, ry, w, h, color, pattern, direct_draw);
  return rc < 0 ? canvas_failed(rc) : 0;
}

int CDrawWin::map_canvas(const HmiCanv* src, int16_t w, int16_t h, int16_t mx, int16_t my, int t_color) {
  if (canvas == nullptr) return RNM_ERR_RUNTIME;
  const int16_t ox = mx;
  const int16_t oy = my;
  if (!check_boundaries(mx, my, w, h)) return 0;
  const int rc = HmiMapCanv(src, static_cast<int16_t>(mx - ox), static_cast<int16_t>(my - oy), w, h, canvas, mx,
                            my, t_color == 255 ? -1 : t_color, direct_draw);
  return rc < 0 ? canvas_failed(rc) : 0;
}

int CDrawWin::draw_hor_line(int16_t lx, int16_t ly, int16_t len, int16_t thick, int style, Color color) {
  if (canvas == nullptr) return RNM_ERR_RUNTIME;
  if (!check_boundaries(lx, ly, len, thick)) return 0;
  const int rc = HmiCanvHLine(canvas, lx, ly, len, thick, style, color, direct_draw);
  return rc < 0 ? canvas_failed(rc) : 0;
}

int CDrawWin::draw_vert_line(int16_t lx, int16_t ly, int16_t len, int16_t thick, int style, Color color) {
  if (canvas == nullptr) return RNM_ERR_RUNTIME;
  if (!check_boundaries(lx, ly, thick, len)) return 0;
  const int rc = HmiCanvVLine(canvas, lx, ly, len, thick, style, color, direct_draw);
  return rc < 0 ? canvas_failed(rc) : 0;
}

int CDrawWin::render_3d_frame(int16_t fx, int16_t fy, int16_t w, int16_t h, Color lu_color, Color rl_color) {
  if (canvas == nullptr) return RNM_ERR_RUNTIME;
  const auto s = [](int v) { return static_cast<int16_t>(v); };
  int rc = draw_hor_line(fx, fy, w, 1, borderSolid, lu_color);
  if (rc == 0) rc = draw_vert_line(fx, s(fy + 1), s(h - 1), 1, borderSolid, lu_color);
  if (rc == 0) rc = draw_hor_line(s(fx + 1), s(fy + h - 1), s(w - 1), 1, borderSolid, rl_color);
  if (rc == 0) rc = draw_vert_line(s(fx + w - 1), s(fy + 1), s(h - 1), 1, borderSolid, rl_color);
  return rc;
}

int CDrawWin::render_frame(int16_t fx, int16_t fy, int16_t w, int16_t h, int16_t thick, int style, Color color) {
  if (canvas == nullptr) return RNM_ERR_RUNTIME;
  const auto s = [](int v) { return static_cast<int16_t>(v); };
  int rc = draw_hor_line(fx, fy, w, thick, style, color);
  if (rc == 0) rc = draw_vert_line(s(fx + w - thick), s(fy + thick), s(h - thick), thick, style, color);
  if (rc == 0) rc = draw_hor_line(fx, s(fy + h - thick), s(w - thick), thick, style, color);
  if (rc == 0) rc = draw_vert_line(fx, s(fy + thick), s(h - 2 * thick), thick, style, color);
  return rc;
}

int CDrawWin::crop_n_draw_frame(int16_t fx, int16_t fy, int16_t w, int16_t h, int16_t thick, int style,
                                Color color) {
  if (canvas == nullptr) return RNM_ERR_RUNTIME;
  if (!check_boundaries(fx, fy, w, h)) return 0;
  return render_frame(fx, fy, w, h, thick, style, color);
}

}  // namespace zuk::rnm
