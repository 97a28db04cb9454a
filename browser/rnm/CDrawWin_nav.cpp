// The drawing window's navigation: focus requests, scroll positions,
// overlapping windows and drawing the tree.
#include <algorithm>

#include "browser/rnm/CBgrndImage.h"
#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CDrawable.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"

namespace zuk::rnm {

// Turns a key action into a focus request in `param` and a proposed offset in next_scrl_pos;
// par_y_offset itself does not move until post_navigate. The returned direction can differ from
// the one passed in, so callers should go on with the result.
nav_dir CDrawWin::navigate(nav_dir navdir, focus_param& param, int dont_scroll) {
  focus_bound = WIN_NO_FOCUS_BOUND;
  next_scrl_pos = par_y_offset;
  param.type = FOCUS_BY_DIR;
  focus_dir& dir = param.param.dir;
  dir.lock_focus = 0;
  dir.goto_focus = 0;
  reverse_bypass = 0;
  const auto scroll = [&](int by) {
    if (dont_scroll == 0) next_scrl_pos = next_scrl_pos + by;
  };
  const auto down = [&] {
    if (eodns_ == 0) scroll(WIN_LINE_STEP);
    dir.dir = NEXT_IN_FOCUS;
  };
  const auto up = [&] {
    if (par_y_offset != 0) scroll(-WIN_LINE_STEP);
    dir.dir = PREV_IN_FOCUS;
    reverse_bypass = 1;
  };
  switch (navdir) {
    case WIN_INIT:
      dir.lock_focus = 1;
      dir.dir = NEXT_IN_FOCUS;
      break;
    case WIN_PG_DOWN:
      // With the end of the content in view, a page down becomes a plain step down: no scroll, and
      // no lock, so focus may still advance.
      if (eodns_ != 0) {
        dir.dir = NEXT_IN_FOCUS;
        return WIN_DOWN;
      }
      // The page step and the line step of down() add up: a window 200 high proposes 200 - 26 + 13
      // = 187.
      scroll(height - WIN_PAGE_OVERLAP);
      dir.lock_focus = 1;
      down();
      break;
    case WIN_LOCK_DOWN:
      dir.lock_focus = 1;
      down();
      break;
    case WIN_DOWN:
      down();
      break;
    case WIN_PG_UP:
      if (par_y_offset == 0) {
        dir.dir = PREV_IN_FOCUS;
        reverse_bypass = 1;
        return WIN_UP;
      }
      // This may propose an offset above the content's start; post_navigate raises it to the lower
      // limit.
      scroll(-(height - WIN_PAGE_OVERLAP));
      dir.lock_focus = 1;
      up();
      break;
    case WIN_LOCK_UP:
      dir.lock_focus = 1;
      up();
      break;
    case WIN_UP:
      up();
      break;
    case WIN_NEXT_PG:
      // Unlike WIN_PG_DOWN this moves a full height without overlap and leaves the focus alone.
      scroll(height);
      param.type = FOCUS_DONT_CHANGE;
      break;
    case WIN_REFRESH:
    case WIN_REFRESH_ELEM:
      param.type = FOCUS_DONT_CHANGE;
      break;
    case WIN_NEXT_FOCUS:
      dir.goto_focus = 1;
      dir.dir = NEXT_IN_FOCUS;
      break;
    case WIN_PREV_FOCUS:
      dir.goto_focus = 1;
      dir.dir = PREV_IN_FOCUS;
      reverse_bypass = 1;
      break;
    case WIN_ENTER:
      param.type = FOCUS_ENTER;
      break;
    case WIN_NUMKEY:
      param.type = FOCUS_BY_KEY;
      param.param.key = -1;
      break;
    case WIN_CLEAR:
      param.type = FOCUS_BY_KEY;
      param.param.key = -2;
      break;
    case WIN_SUBMIT:
      param.type = FOCUS_SUBMIT;
      break;
    case WIN_CANCEL:
      param.type = FOCUS_CANCEL;
      break;
  }
  return navdir;
}

// Prepares the window for a request that is already built, where navigate would build one. A goto
// request proposes no scroll, since its target sets the bound.
void CDrawWin::pre_navigate(const focus_param& param) {
  focus_bound = WIN_NO_FOCUS_BOUND;
  next_scrl_pos = par_y_offset;
  reverse_bypass = 0;
  if (param.type == FOCUS_BY_DIR && param.param.dir.goto_focus == 0) {
    next_scrl_pos = next_scrl_pos + (param.param.dir.dir == NEXT_IN_FOCUS ? WIN_LINE_STEP : -WIN_LINE_STEP);
  }
}

// Overlapping windows hold copies of the offset, so they are shifted by the same amount; otherwise
// their objects would drift away from the content beneath.
void CDrawWin::move_offset(coord to) {
  const int by = to - par_y_offset;
  par_y_offset = to;
  int_offset_d = par_y_offset - prev_offset;
  for (const auto& win : overlapping) win->par_y_offset = win->par_y_offset + by;
}

// Settles the scroll after the focus has been asked for, as set_focus may have left a bound.
// `bottom` is the end of the content in content coordinates.
void CDrawWin::post_navigate(coord bottom, const focus_param& param) {
  const coord before = par_y_offset;
  int offset = par_y_offset;
  if (focus_bound == WIN_NO_FOCUS_BOUND) {
    offset = next_scrl_pos;
  } else {
    const int d = focus_bound - y;
    // A bound beyond the offset is aligned with the window's bottom edge, one before it with the
    // top. At y 0, height 200 and offset 100, a bound of 320 gives 120 and a bound of 60 gives 60.
    offset = offset < d ? d - height : d;
  }
  // An embedded window may not scroll back past its outer window's offset, which would make
  // int_offset_d negative.
  offset = std::max(offset, root != 0 ? 0 : int{prev_offset});
  eodns_ = 0;
  if (bottom <= offset + y + height) {
    eodns_ = 1;
    if (param.type != FOCUS_DONT_CHANGE && y + offset < 0) offset = bottom - (y + height);
  }
  par_y_offset = before;
  move_offset(offset);
}

void CDrawWin::post_touch_navigate(coord bottom, int dont_clip) {
  if (focus_bound == WIN_NO_FOCUS_BOUND && dont_clip != 0) return;
  const coord before = par_y_offset;
  int offset = par_y_offset;
  if (focus_bound != WIN_NO_FOCUS_BOUND) {
    const int d = focus_bound - y;
    offset = offset < d ? d - height : d;
  }
  offset = std::max(offset, root != 0 ? 0 : int{prev_offset});
  // Content taller than the window is pulled back to end at its bottom edge: with y 0, height 200
  // and bottom 500, an offset of 350 becomes 300.
  if (y + height < bottom && bottom < offset + y + height) offset = bottom - (y + height);
  par_y_offset = before;
  move_offset(offset);
}

// The new window starts with this one's present offsets and is owned by the list, while `object`
// is only pointed to; remove_overlapping must be called before the object goes away.
int CDrawWin::add_overlapping(CDrawable* object) {
  auto win = ctor_copy(*this);
  if (!win) return RNM_ERR_MEMORY;
  win->obj = object;
  overlapping.push_back(std::move(win));
  return 0;
}

void CDrawWin::remove_overlapping(const CDrawable* object) {
  // Without this test a null argument would match windows that have no object.
  if (object == nullptr) return;
  // The window itself cannot destroy itself here; its owner holds it.
  std::erase_if(overlapping, [&](const auto& win) { return win->obj == object; });
}

// The tree goes first and the overlapping objects after it in the order they were added, so later
// ones cover earlier ones. The first failure stops the drawing.
int CDrawWin::draw_elem(CDrawable* root_obj, CBgrndImage* /*bimg*/) {
  if (root_obj != nullptr) {
    if (const int rc = root_obj->draw(COLOR_TRANSP, *this); rc < 0) {
      RNM_TRACE_FAIL();
      return rc;
    }
  }
  for (const auto& win : overlapping) {
    if (win->obj == nullptr) continue;
    if (const int rc = win->obj->draw(COLOR_TRANSP, *win); rc < 0) {
      RNM_TRACE_FAIL();
      return rc;
    }
  }
  return 0;
}

int CDrawWin::draw(CDrawable* root_obj, CBgrndImage* bimg) {
  if (canvas == nullptr) return RNM_ERR_RUNTIME;
  if (const int rc = HmiCanvRect(canvas, 0, 0, width, height, COLOR_WHITE, nullptr, direct_draw); rc < 0) {
    return canvas_failed(rc);
  }
  // The background image has to follow the white fill and precede the elements, or it would be
  // covered or cover them.
  if (bimg != nullptr && bimg->is_set() != 0) {
    if (const int rc = bimg->draw(*this); rc < 0) {
      RNM_TRACE_FAIL();
      return rc;
    }
  }
  return draw_elem(root_obj, nullptr);
}

int CDrawWin::set_focus(CDrawable* object, focus_param& param, int direct, rnm_focus_element** out_focus) {
  *out_focus = nullptr;
  const auto ask = [&](CDrawable* target, CDrawWin& win) {
    const int rc = target->set_focus(param, win, out_focus);
    if (rc < 0) RNM_TRACE_FAIL();
    return rc;
  };
  // Overlapping objects are asked before the tree, and the first to give a focus ends the search.
  if (direct == 0) {
    // An object may take its own window off the list while it is asked.
    std::vector<CDrawWin*> wins;
    for (const auto& win : overlapping) wins.push_back(win.get());
    for (CDrawWin* win : wins) {
      // The pointer is compared with the live list before it is used, because an earlier request
      // may have destroyed that window.
      const bool still = std::any_of(overlapping.begin(), overlapping.end(),
                                     [&](const auto& w) { return w.get() == win; });
      if (!still || win->obj == nullptr) continue;
      if (const int rc = ask(win->obj, *win); rc < 0 || *out_focus != nullptr) return rc;
    }
    return object != nullptr ? ask(object, *this) : 0;
  }
  if (object == nullptr) return 0;
  // An object with an overlapping window is asked through it, so that its position is judged by
  // that window's offsets.
  const auto own = std::find_if(overlapping.begin(), overlapping.end(),
                                [&](const auto& win) { return win->obj == object; });
  return ask(object, own != overlapping.end() ? **own : *this);
}

}  // namespace zuk::rnm
