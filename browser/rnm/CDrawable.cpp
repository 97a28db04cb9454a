/*
 * Gives screen elements their default operations and the rule by which a focusable one accepts or
 * refuses focus. shared_set_focus takes the request that the window's navigation prepared and
 * tests the element with is_visible at the present and proposed scroll offsets. It answers through
 * out_focus, and leaves a bound in the window from which the final scroll position is worked out.
 * The window's offsets must therefore be set before the elements are asked.
 */
#include "browser/rnm/CDrawable.h"

#include <algorithm>

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CPositioner.h"

namespace zuk::rnm {

namespace {

// Whether `elem` crosses the window's bottom edge (moving forward) or its
// top edge (moving back), at the current scroll position.
bool runs_past_edge(const CDrawable& elem, const CDrawWin& win, focus_direction dir) {
  const int top = elem.y - win.par_y_offset;
  const int bottom = elem.y + elem.height - win.par_y_offset;
  const int edge = dir == PREV_IN_FOCUS ? win.y : win.y + win.height;
  return top < edge && edge < bottom;
}

}  // namespace

CDrawable::CDrawable() { x = y = width = height = -1; }

int CDrawable::draw(Color /*background*/, CDrawWin& /*win*/) { return 0; }
int CDrawable::position(coord /*px*/, coord /*py*/, coord /*pwidth*/) { return 0; }

// Coordinates still at -1 count as 0, so an element not yet placed takes its parent's global
// position.
void CDrawable::update_global_pos(coord par_x_glob, coord par_y_glob) {
  x_glob = par_x_glob + std::max<coord>(x, 0);
  y_glob = par_y_glob + std::max<coord>(y, 0);
}

int8_t CDrawable::unset_old_focus(CDrawable* /*new_focus*/, CDrawable* old_focus) {
  return this == old_focus ? 1 : 0;
}

int CDrawable::set_focus(focus_param& /*param*/, CDrawWin& /*win*/, rnm_focus_element** out_focus) {
  if (out_focus != nullptr) *out_focus = nullptr;
  return 0;
}

int CDrawable::select() { return 0; }
int CDrawable::min_max_width(::min_max_width& /*mmw*/) { return 0; }

// Flag 1 judges at the proposed offset, flag 2 accepts only a wholly visible element, and flag 4
// wants the bottom inside the window and `bl` above its lower edge. An element reaching past both
// edges counts as not visible. In a window from 0 to 200, one from 190 to 210 gives 1 with flags 0
// and 0 with flags 2.
int CDrawable::is_visible(const CDrawWin& win, coord bl, int flags) const {
  const int off = (flags & 1) != 0 ? win.next_scrl_pos : win.par_y_offset;
  const int top = y - off;
  const int bottom = y + height - off;
  const int w0 = win.y;
  const int w1 = win.y + win.height;
  const bool bit1 = (flags & 2) != 0;
  const bool bit2 = (flags & 4) != 0;
  if (w0 <= top && bottom <= w1 && !bit2) return 1;
  if (bit1) return 0;
  if (w0 < top && top < w1 && !bit2) return 1;
  if (w0 < bottom && bottom < w1) return !bit2 || bl - off < w1 ? 1 : 0;
  return 0;
}

int CDrawable::shared_set_focus(focus_param& nav_param, CDrawWin& win, const CPositioner* posr,
                                rnm_focus_element& focus_info, int flags, rnm_focus_element** out_focus) {
  *out_focus = nullptr;
  const auto bl = posr != nullptr ? posr->y + posr->baseline : 0;
  focus_dir& dir = nav_param.param.dir;
  const auto take = [&] { *out_focus = &focus_info; };
  const auto select_and_take = [&] {
    select();
    take();
  };
  switch (nav_param.type) {
    case FOCUS_BY_KEY:
      return 0;
    case FOCUS_BY_COORD: {
      coord lx = 0;
      coord ly = 0;
      win.local_pos(nav_param.param.coord.x, nav_param.param.coord.y, lx, ly);
      if (lx >= x && lx < x + width && ly >= y && ly < y + height) {
        if ((flags & 1) != 0) win.set_focus_bound(*this, 1);
        take();
      }
      return 0;
    }
    default:
      break;
  }
  if (focus_info.focused == 1) {
    // A page move keeps a focus that stays whole on the new page. Any other
    // move hands it on to the next element, unless the element still runs
    // past the window's edge ahead: then the move scrolls through it.
    if (dir.lock_focus != 0 && is_visible(win, bl, 3) != 0) {
      take();
    } else if (dir.goto_focus == 0 && runs_past_edge(*this, win, dir.dir)) {
      take();
    }
    return 0;
  }
  if (dir.goto_focus != 0) {
    win.set_focus_bound(*this, 1);
    select_and_take();
    return 0;
  }
  // Being partly in view at either offset is enough, so an element that the scroll is about to
  // reveal can be focused too.
  if (is_visible(win, bl, 0) == 0 && is_visible(win, bl, 1) == 0) return 0;
  // The edge being left behind, in content coordinates; an element cut by it is passed over.
  // Moving forward with y 0 and offset 100, one from 90 to 110 is refused.
  const int line = (dir.dir == PREV_IN_FOCUS ? win.y + win.height : win.y) + win.par_y_offset;
  if (y < line && line < y + height) return 0;
  if (dir.first_focus != 0 && (flags & 2) != 0) {
    // Cleared even if this element then fails the test, so later elements do not get this chance.
    dir.first_focus = 0;
    if (is_visible(win, bl, 4) != 0) {
      select_and_take();
      return 0;
    }
  }
  // An unlocked move may scroll to show the element, while a locked one takes only an element that
  // is whole at the proposed offset.
  if (dir.lock_focus == 0) {
    if (is_visible(win, bl, 2) != 0) {
      win.reset_focus_bound();
    } else {
      win.set_focus_bound(*this, 0);
    }
  } else if (is_visible(win, bl, 3) == 0) {
    return 0;
  }
  select_and_take();
  return 0;
}

}  // namespace zuk::rnm
