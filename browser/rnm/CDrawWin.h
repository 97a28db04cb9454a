// The window through which laid-out content is drawn onto a canvas and
// scrolled: a rectangle of the canvas plus a scroll offset into the content.
// Every drawing primitive clips to it; it also turns navigation into focus
// requests and scroll positions, and holds overlapping windows in which
// single objects are drawn on top.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "browser/rnm/CRect.h"
#include "browser/rnm/rnm_focus.h"
#include "platforms/terminal/hmiopt/hmi_canvas.h"

namespace zuk::rnm {

class CDrawable;
class CBgrndImage;

enum nav_dir : int {
  WIN_INIT = 0,
  WIN_REFRESH = 1,
  WIN_REFRESH_ELEM = 2,
  WIN_DOWN = 3,
  WIN_UP = 4,
  WIN_PG_DOWN = 5,
  WIN_PG_UP = 6,
  WIN_NEXT_PG = 7,
  WIN_LOCK_DOWN = 8,
  WIN_LOCK_UP = 9,
  WIN_NEXT_FOCUS = 10,
  WIN_PREV_FOCUS = 11,
  WIN_ENTER = 12,
  WIN_NUMKEY = 13,
  WIN_CLEAR = 14,
  WIN_SUBMIT = 15,
  WIN_CANCEL = 16,
};

// Offsets saved while a group is handled in its own coordinates.
struct pos_holder {
  coord x = 0;
  coord y = 0;
  coord next_scrl_pos = 0;
};

inline constexpr coord WIN_LINE_STEP = 13;
inline constexpr coord WIN_PAGE_OVERLAP = 26;
inline constexpr coord WIN_NO_FOCUS_BOUND = COORD_MAX;

class CDrawWin : public CRect {
 public:
  static constexpr Class clss{"CDrawWin"};

  CDrawWin() = default;
  ~CDrawWin() override;

  static std::unique_ptr<CDrawWin> ctor(coord x, coord y, coord w, coord h, int8_t root);
  // `win`'s fields, with no overlapping windows of its own.
  static std::unique_ptr<CDrawWin> ctor_copy(const CDrawWin& win);

  void set_canvas(HmiCanv* canv, uint8_t direct);
  void enlarge_narrow(coord dw) { width = width + dw; }
  void set_position(coord nx, coord ny);
  void emb_win(const CDrawWin& win, coord nx, coord ny);
  void reset();
  void group_rel_pos(const CRect& rect, pos_holder& holder);
  void parent_pos_restore(const CRect& rect, const pos_holder& holder);
  uint8_t eodns() const { return eodns_; }
  int eoups() const;
  void set_eodns(coord bottom);
  void local_pos(coord lx_in, coord ly_in, coord& lx, coord& ly) const;
  void global_pos(coord gx_in, coord gy_in, coord& gx, coord& gy) const;
  void reset_focus_bound() { focus_bound = par_y_offset; }
  void init_focus_bound();
  void set_focus_bound(const CRect& rect, int soft_cond);

  // Primitives in window coordinates: 0 or a negative code.
  int render_3d_frame(coord fx, coord fy, coord w, coord h, Color lu_color, Color rl_color);
  int render_frame(coord fx, coord fy, coord w, coord h, coord thick, int style, Color color);
  int crop_n_draw_frame(coord fx, coord fy, coord w, coord h, coord thick, int style, Color color);
  int draw_rect(coord rx, coord ry, coord w, coord h, Color color, const drawing_pattern* pattern);
  int map_canvas(const HmiCanv* src, coord w, coord h, coord mx, coord my, int t_color);
  int draw_hor_line(coord lx, coord ly, coord len, coord thick, int style, Color color);
  int draw_vert_line(coord lx, coord ly, coord len, coord thick, int style, Color color);

  nav_dir navigate(nav_dir navdir, focus_param& param, int dont_scroll);
  void pre_navigate(const focus_param& param);
  void post_navigate(coord bottom, const focus_param& param);
  void post_touch_navigate(coord bottom, int dont_clip);

  int add_overlapping(CDrawable* obj);
  void remove_overlapping(const CDrawable* obj);
  int draw(CDrawable* root_obj, CBgrndImage* bimg);
  int draw_elem(CDrawable* root_obj, CBgrndImage* bimg);
  int set_focus(CDrawable* obj, focus_param& param, int direct, rnm_focus_element** out_focus);

  HmiCanv* canvas = nullptr;
  uint8_t direct_draw = 0;
  coord next_scrl_pos = 0;
  coord focus_bound = 0;
  uint8_t reverse_bypass = 0;
  uint8_t eodns_ = 0;
  coord par_x_offset = 0;
  coord par_y_offset = 0;
  coord int_offset_d = 0;
  coord prev_offset = 0;
  int8_t root = 0;
  CDrawable* obj = nullptr;
  std::vector<std::unique_ptr<CDrawWin>> overlapping;

 private:
  // Clips to the window; false when nothing remains.
  bool check_boundaries(coord& cx, coord& cy, coord& w, coord& h) const;
  int canvas_failed(int rc) const;
  void move_offset(coord to);
};

}  // namespace zuk::rnm
