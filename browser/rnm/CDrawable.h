// The base of every element of a screen's object tree: its place among its
// parent's children, its selection flag, the drawable operations, and the
// focus and measuring rules all focusable elements and containers share.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "browser/rnm/CRect.h"
#include "browser/rnm/rnm_focus.h"

namespace zuk::rnm {

class CDrawWin;
class CPositioner;
class CDrawable;

// A container's children, owned, in order.
using drawable_list = std::vector<std::unique_ptr<CDrawable>>;

class CDrawable : public CRect {
 public:
  static constexpr Class clss{"CDrawable"};

  // x, y, width and height -1; x_glob, y_glob 0.
  CDrawable();

  // The drawable operations; the defaults are the slots a class leaves
  // empty: nothing done, no focus, nothing measured.
  virtual int draw(Color background, CDrawWin& win);
  virtual int position(coord px, coord py, coord pwidth);
  virtual void update_global_pos(coord par_x_glob, coord par_y_glob);
  // 1 when this element is `old_focus`.
  virtual int8_t unset_old_focus(CDrawable* new_focus, CDrawable* old_focus);
  virtual int set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus);
  virtual int select();
  virtual int min_max_width(::min_max_width& mmw);

  // The focusing rule shared by focusable elements (named apart from the
  // operation above). Always 0.
  int shared_set_focus(focus_param& nav_param, CDrawWin& win, const CPositioner* posr,
                       rnm_focus_element& focus_info, int flags, rnm_focus_element** out_focus);
  int inside_win(const CDrawWin& win) const { return is_visible(win, 0, 0); }
  int is_visible(const CDrawWin& win, coord bl, int flags) const;

  int8_t selected = 0;
  int8_t inln = 0;
};

// A focus request passed through a container's children; `focused` is the
// container's focused child. 0 or a child's negative code.
int group_set_focus(CDrawable*& focused, const drawable_list& head, focus_param& nav_param, CDrawWin& win,
                    rnm_focus_element** out_focus);
// Focus removal through the children: 0, 1 or 2.
int group_unset_old_focus(CDrawable*& focused, const drawable_list& head, CDrawable* new_focus,
                          CDrawable* old_focus);
// The children's widths measured as lines. 0 or a child's negative code.
int group_min_max_width(const drawable_list& head, ::min_max_width& mmw);
// The measurement of an element with a declared width (fixed or percent).
void inline_min_max_width(uint16_t width, const CRect& rect, uint16_t min_min_width, uint16_t max_max_width,
                          ::min_max_width& mmw);

}  // namespace zuk::rnm
