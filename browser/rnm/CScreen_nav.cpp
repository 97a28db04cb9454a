// A screen's first rendering, key moves, focus changes, touches and drawing.
#include "browser/rnm/CBlock.h"
#include "browser/rnm/CInpBase.h"
#include "browser/rnm/CScreen.h"
#include "browser/rnm/CScroller.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_global.h"

namespace zuk::rnm {

namespace {

CDrawable* element_of(const rnm_focus_element* f) {
  return f != nullptr ? static_cast<CDrawable*>(f->ptr) : nullptr;
}

// Whether `elem`, taken at its window position, lies inside the window.
bool visible_at_global_pos(const CDrawable& elem, const CDrawWin& win) {
  // is_visible() is asked about a throwaway element placed at the screen coordinates, so the real
  // one keeps its parent-relative position.
  CDrawable probe;
  probe.x = elem.x_glob;
  probe.y = elem.y_glob;
  probe.width = elem.width;
  probe.height = elem.height;
  return probe.is_visible(win, 0, 3) != 0;
}

int traced(int rc) {
  if (rc < 0) RNM_TRACE_FAIL();
  return rc;
}

}  // namespace

// The same select() call marks and unmarks, so callers must pair it themselves. No element counts
// as success.
int CScreen::toggle_select(rnm_focus_element* elem) {
  CDrawable* d = element_of(elem);
  return d != nullptr ? d->select() : 0;
}

int CScreen::initial_rendering() {
  if (!block) return 0;
  if (const int rc = targ->canvas_init(); rc < 0) return traced(rc);
  // The inputs belong to the tree; each starts with its variable's value.
  // A nested screen (bad data over a form) has none of its own: the list
  // holds the form's, which keep what the user typed into them.
  if (nested == 0) {
    // A copy is walked, so a change to the global list during init_value() cannot upset the loop.
    for (CInpBase* input : std::vector<CInpBase*>(rnm_glob->inputs)) {
      if (const int rc = input->init_value(); rc < 0) return traced(rc);
    }
  }
  // Layout runs after the inputs have their values and returns the content's bottom, which later
  // limits scrolling and the last printed page. Global positions follow, since they derive from
  // the laid-out ones.
  const int laid = block->position(0, 0, targ->width);
  if (laid < 0) return traced(laid);
  bottom = laid;
  block->update_global_pos(0, 0);
  return 0;
}

int CScreen::render_all() {
  if (const int rc = targ->draw(block.get(), bgrnd.get()); rc < 0) return traced(rc);
  return draw_arrows_and_send();
}

int CScreen::render_special_elem() {
  if (const int rc = targ->draw_elem(block.get(), bgrnd.get()); rc < 0) return traced(rc);
  return draw_arrows_and_send();
}

// The scroll arrows go over the drawn tree; the display gets the result
// unless drawing is off.
int CScreen::draw_arrows_and_send() {
  const Color arrows = rnm_glob->c_mode == COLOR_SCR ? COLOR_WHITE : 0;
  for (CScroller* arrow : {scrl_up, scrl_dn}) {
    if (arrow == nullptr) continue;
    if (const int rc = arrow->draw(arrows, *targ); rc < 0) return traced(rc);
  }
  // The call is virtual: a printing screen feeds its bands here instead of updating the display.
  if (display_on_off != 0) return traced(send_graphics_data());
  return 0;
}

// The target first turns the key move into a focus request in param and may change navdir. A given
// obj_id is focused directly, WIN_REFRESH_ELEM only redraws, and other moves settle the scroll
// position, search for a focus and draw. With disable_rendring set, focus and window state still
// change but nothing is drawn.
int CScreen::navigate(nav_dir navdir, rnm_focus_element* obj_id, rnm_focus_element** out_focus) {
  *out_focus = nullptr;
  if (!block) return 0;
  focus_param param;
  navdir = targ->navigate(navdir, param, focused != nullptr ? focused->inner_nav : 0);
  const bool drawing = rnm_glob->disable_rendring == 0;

  if (obj_id != nullptr) {
    if (const int rc = targ->clear_canvas(); rc < 0) return traced(rc);
    rnm_focus_element* found = nullptr;
    if (const int rc = targ->set_focus(element_of(obj_id), param, 1, &found); rc < 0) return traced(rc);
    if (drawing) {
      if (const int rc = render_all(); rc < 0) return rc;
    }
    *out_focus = obj_id;
    return 0;
  }
  if (navdir == WIN_REFRESH_ELEM) return drawing ? render_special_elem() : 0;
  if (navdir == WIN_INIT) {
    // Layout has to come first, because the height test and the focus search below use its
    // positions.
    if (const int rc = initial_rendering(); rc < 0) return rc;
  }
  if (const int rc = targ->clear_canvas(); rc < 0) return traced(rc);

  if (param.type != FOCUS_DONT_CHANGE) {
    // Content shorter than the window ends at the window's bottom.
    if (block->height < targ->next_scrl_pos + targ->height) {
      targ->next_scrl_pos = block->height - targ->height;
      targ->eodns_ = 1;
    }
    // A 100-high block in the same window would give -28, so it starts at 0.
    if (targ->next_scrl_pos < 0) targ->next_scrl_pos = 0;
    if (param.type == FOCUS_BY_DIR) param.param.dir.first_focus = focused == nullptr ? 1 : 0;
    rnm_focus_element* found = nullptr;
    if (const int rc = targ->set_focus(block.get(), param, 0, &found); rc < 0) return traced(rc);
    if (found != focused) {
      CDrawable* old = element_of(focused);
      // When the move finds nothing, an element still in the window keeps the focus; one scrolled
      // out of it loses it.
      const bool keep = found == nullptr && old != nullptr && visible_at_global_pos(*old, *targ);
      if (!keep) {
        if (old != nullptr) {
          if (const int rc = old->select(); rc < 0) return traced(rc);
        }
        (void)block->unset_old_focus(element_of(found), old);
        focused = found;
      }
    }
  }
  targ->post_navigate(bottom, param);
  if (drawing) {
    if (const int rc = render_all(); rc < 0) return rc;
  }
  *out_focus = focused;
  return 0;
}

// Only moves the focus, drawing nothing. When no element answers the key, the current focus is
// reported, so a non-null result does not prove a match.
int CScreen::fastkey_lookup(int8_t fastkey, rnm_focus_element** out_focus) {
  *out_focus = nullptr;
  if (!block) return 0;
  focus_param param;
  param.type = FOCUS_BY_KEY;
  param.param.key = fastkey;
  rnm_focus_element* found = nullptr;
  if (const int rc = targ->set_focus(block.get(), param, 0, &found); rc < 0) return traced(rc);
  if (found != nullptr && found != focused) {
    if (focused != nullptr) focused->focused = 0;
    focused = found;
  }
  *out_focus = focused;
  return 0;
}

// With draw_always 0 the picture is redrawn only if the target reports a focus bound, and the
// canvas is cleared here. With 1 it is drawn regardless, onto a canvas the caller has already
// cleared.
int CScreen::align_n_draw(int draw_always) {
  targ->post_touch_navigate(bottom, draw_always == 0 ? 1 : 0);
  if (targ->focus_bound == WIN_NO_FOCUS_BOUND && draw_always == 0) return 0;
  if (draw_always == 0) {
    if (const int rc = targ->clear_canvas(); rc < 0) return traced(rc);
  }
  if (const int rc = targ->draw(block.get(), bgrnd.get()); rc < 0) return traced(rc);
  return traced(send_graphics_data());
}

int CScreen::touch_lookup(int16_t x, int16_t y, rnm_focus_element** out_focus) {
  *out_focus = nullptr;
  if (!block) return 0;
  // Reset before the search, so the bound tested in align_n_draw() comes from this touch and not
  // an earlier one.
  targ->init_focus_bound();
  rnm_focus_element* const old = focused;
  focus_param param;
  param.type = FOCUS_BY_COORD;
  param.param.coord = {x, y};
  rnm_focus_element* found = nullptr;
  if (const int rc = targ->set_focus(block.get(), param, 0, &found); rc < 0) return traced(rc);
  // A touch that hits nothing leaves the focus alone and reports null.
  if (found == nullptr) return 0;
  // Inputs and lists take the focus by swapping the two selections; touching the one already
  // focused changes nothing but is still reported.
  if (found->type == RNM_INPUT || found->type == RNM_LIST) {
    if (found != focused) {
      if (const int rc = toggle_select(old); rc < 0) return traced(rc);
      if (const int rc = toggle_select(found); rc < 0) return traced(rc);
      if (const int rc = align_n_draw(0); rc < 0) return rc;
      focused = found;
    }
  } else if (found->transparent_focus == 0) {
    if (const int rc = targ->clear_canvas(); rc < 0) return traced(rc);
    // Touching the focused element again toggles it here and once more at the end, so it finishes
    // in the state it began with, redrawn in between.
    if (found == focused) {
      if (const int rc = targ->draw(block.get(), bgrnd.get()); rc < 0) return traced(rc);
      if (const int rc = send_graphics_data(); rc < 0) return traced(rc);
      if (const int rc = toggle_select(old); rc < 0) return traced(rc);
    } else if (old != nullptr) {
      if (const int rc = toggle_select(old); rc < 0) return traced(rc);
      if (old->type == RNM_INPUT && old->ptr2 != nullptr) {
        if (const int rc = static_cast<CInpBase*>(old->ptr2)->lock_text(1); rc < 0) return traced(rc);
      }
      if (const int rc = targ->draw(block.get(), bgrnd.get()); rc < 0) return traced(rc);
    }
    focused = found;
    if (const int rc = align_n_draw(1); rc < 0) return rc;
    if (const int rc = toggle_select(found); rc < 0) return traced(rc);
  }
  *out_focus = found;
  return 0;
}

}  // namespace zuk::rnm
