// Construction, geometry and the focus bound of the drawing window.
#include "browser/rnm/CDrawWin.h"

#include <algorithm>

#include "browser/rnm/CDrawable.h"

namespace zuk::rnm {

CDrawWin::~CDrawWin() = default;

std::unique_ptr<CDrawWin> CDrawWin::ctor(coord nx, coord ny, coord w, coord h, int8_t is_root) {
  record_last_object(clss);
  auto self = rnm_alloc<CDrawWin>();
  if (!self) return nullptr;
  self->set_rect(nx, ny, w, h);
  self->root = is_root;
  return self;
}

// The rectangle, offsets and flags are copied by value, while the canvas and obj pointers are
// shared with `win`.
std::unique_ptr<CDrawWin> CDrawWin::ctor_copy(const CDrawWin& win) {
  auto self = ctor(win.x, win.y, win.width, win.height, win.root);
  if (!self) return nullptr;
  static_cast<CRect&>(*self) = static_cast<const CRect&>(win);
  self->canvas = win.canvas;
  self->direct_draw = win.direct_draw;
  self->next_scrl_pos = win.next_scrl_pos;
  self->focus_bound = win.focus_bound;
  self->reverse_bypass = win.reverse_bypass;
  self->eodns_ = win.eodns_;
  self->par_x_offset = win.par_x_offset;
  self->par_y_offset = win.par_y_offset;
  self->int_offset_d = win.int_offset_d;
  self->prev_offset = win.prev_offset;
  self->obj = win.obj;
  return self;
}

void CDrawWin::set_canvas(HmiCanv* canv, uint8_t direct) {
  canvas = canv;
  direct_draw = direct;
}

void CDrawWin::set_position(coord nx, coord ny) {
  x = nx;
  y = ny;
}

// An embedded window scrolls on top of its outer one: with an outer offset of 100 and int_offset_d
// 20, par_y_offset becomes 120. prev_offset keeps the 100, from which move_offset later works out
// int_offset_d again.
void CDrawWin::emb_win(const CDrawWin& win, coord /*nx*/, coord /*ny*/) {
  par_y_offset = win.par_y_offset + int_offset_d;
  prev_offset = win.par_y_offset;
  par_x_offset = win.par_x_offset;
}

void CDrawWin::reset() {
  par_x_offset = 0;
  par_y_offset = 0;
}

// Moves the offsets into the group's own coordinates: for a group at y 50, an offset of 120
// becomes 70, so a child at local y 60 still lands on 60 - 70 = -10. Pair it with
// parent_pos_restore, using the same rect and holder.
void CDrawWin::group_rel_pos(const CRect& rect, pos_holder& holder) {
  holder = {par_x_offset, par_y_offset, next_scrl_pos};
  par_x_offset = par_x_offset - rect.x;
  par_y_offset = par_y_offset - rect.y;
  next_scrl_pos = next_scrl_pos - rect.y;
}

void CDrawWin::parent_pos_restore(const CRect& rect, const pos_holder& holder) {
  par_x_offset = holder.x;
  par_y_offset = holder.y;
  next_scrl_pos = holder.next_scrl_pos;
  // A bound found inside the group needs rect.y added to hold for the parent; the no-bound marker
  // must stay unchanged to be recognised later.
  if (focus_bound != WIN_NO_FOCUS_BOUND) focus_bound = focus_bound + rect.y;
}

int CDrawWin::eoups() const { return (root != 0 ? par_y_offset : int_offset_d) == 0 ? 1 : 0; }

void CDrawWin::set_eodns(coord bottom) { eodns_ = bottom <= par_y_offset + y + height ? 1 : 0; }

void CDrawWin::local_pos(coord wx, coord wy, coord& lx, coord& ly) const {
  lx = par_x_offset + wx;
  ly = par_y_offset + wy;
}

void CDrawWin::global_pos(coord cx, coord cy, coord& gx, coord& gy) const {
  gx = cx - par_x_offset;
  gy = cy - par_y_offset;
}

void CDrawWin::init_focus_bound() {
  focus_bound = WIN_NO_FOCUS_BOUND;
  next_scrl_pos = par_y_offset;
}

// A soft request sets a bound in every case, replacing an earlier one; the last branch means "stay
// here". For a window at y 0, height 200 and offset 100, an element from 280 to 320 ends 20 below
// the edge, so the bound is 320 and post_navigate scrolls to 120.
void CDrawWin::set_focus_bound(const CRect& rect, int soft_cond) {
  const int top = rect.y;
  const int bottom = rect.y + rect.height;
  const int w0 = y;
  const int w1 = y + height;
  if (soft_cond != 0) {
    if (top - par_y_offset < w0) {
      focus_bound = static_cast<coord>(top);
    } else if (w1 < bottom - par_y_offset) {
      focus_bound = static_cast<coord>(bottom);
    } else {
      focus_bound = par_y_offset + w0;
    }
    return;
  }
  // Otherwise the first bound found wins, and only an element crossing an edge at the next or
  // present offset sets one.
  if (focus_bound != WIN_NO_FOCUS_BOUND) return;
  const int offsets[] = {next_scrl_pos, par_y_offset};
  const auto crosses = [&](int edge) {
    return std::any_of(std::begin(offsets), std::end(offsets),
                       [&](int off) { return top - off < edge && edge <= bottom - off; });
  };
  if (crosses(w1)) {
    focus_bound = static_cast<coord>(bottom);
  } else if (crosses(w0)) {
    focus_bound = static_cast<coord>(top);
  }
}

}  // namespace zuk::rnm
