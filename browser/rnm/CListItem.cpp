/*
 * Builds, draws and hit-tests one entry of a list box. The checked flag lives in item, whose
 * address the owning list also holds, while the anchor carries the text and determines the
 * rectangle. Selecting an entry only changes flags; the next draw compares them with prev_checked
 * and passes a difference on to the anchor. Position, width and focus calls go through the anchor
 * too, with sync_rect copying its rectangle back.
 */
#include "browser/rnm/CListItem.h"

#include <algorithm>
#include <new>

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CList.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_utils.h"
#include "utils/common/sep_list.h"

namespace zuk::rnm {

CListItem::~CListItem() {
  // The list holds a bare pointer to item, so it is taken out before the memory goes; the owner
  // has to be alive at this point.
  if (owner != nullptr) std::erase(owner->list.items, &item);
}

std::unique_ptr<CListItem> CListItem::ctor(CList& nowner, CPositioner* posr, std::string_view label,
                                           std::string_view varval) {
  record_last_object(clss);
  auto self = rnm_alloc<CListItem>();
  if (!self) return nullptr;
  self->focus_info.type = RNM_LIST_ITEM;
  self->focus_info.ptr = self.get();
  self->multiple = static_cast<uint8_t>(nowner.list.multiple != 0 ? 1 : 0);
  try {
    self->item.value.assign(label);
    nowner.list.items.push_back(&self->item);
  } catch (const std::bad_alloc&) {
    rnm_alloc_failed();
    return nullptr;
  }
  // Set only once the item is linked, so after a failed push_back the destructor leaves the list
  // alone. It must precede select_item, which clears the other items through it.
  self->owner = &nowner;
  if (sep_list_find(varval, label) >= 0) self->select_item();
  self->orig_checked = static_cast<uint8_t>(self->item.checked);
  // The anchor's width while it is built: all of the list's width.
  CTxtFormat format = nowner.format;
  format.width = kFullWidth;
  // An empty value still takes a line.
  self->anchor = CAnchor::ctor2(posr, format, nullptr, label.empty() ? std::string_view(" ") : label);
  if (!self->anchor) return nullptr;
  return self;
}

void CListItem::select_item() {
  // The flag is set after this call, so the item ends up checked even if it is cleared along with
  // the others.
  if (multiple == 0 && owner != nullptr) owner->deselect_all();
  item.checked = 1;
}

void CListItem::revert_item() {
  // A single choice never holds two checked items.
  if (multiple == 0 && item.checked == 0) {
    select_item();
    return;
  }
  item.checked = item.checked == 0 ? 1 : 0;
}

void CListItem::sync_rect() {
  if (!anchor) return;
  const CDrawable& shape = anchor->block ? static_cast<const CDrawable&>(*anchor->block) : *anchor;
  x = shape.x;
  y = shape.y;
  width = shape.width;
  height = shape.height;
}

coord CListItem::get_left() const { return anchor ? anchor->get_left() : x; }
coord CListItem::get_right() const { return anchor ? anchor->get_right() : x + width; }

int CListItem::draw(Color bgrnd, CDrawWin& win) {
  sync_rect();
  if (item.checked != prev_checked) {
    // Needed for a change in either direction, and only once per change; prev_checked is updated
    // after success, so a failed call is tried again at the next draw.
    if (const int rc = anchor->select(); rc < 0) return rc;
    prev_checked = static_cast<uint8_t>(item.checked);
  }
  if (const int rc = anchor->draw(bgrnd, win); rc < 0) return rc;
  if (focus_info.focused == 0 || owner == nullptr || !owner->is_open()) return 0;
  coord gx = 0;
  coord gy = 0;
  win.global_pos(x, y, gx, gy);
  const int rc =
      win.render_frame(gx, gy, width, height, 1, borderSolid, item.checked != 0 ? COLOR_WHITE : COLOR_BLACK);
  if (rc < 0) RNM_TRACE_FAIL();
  return rc < 0 ? rc : 0;
}

int CListItem::position(coord px, coord py, coord pwidth) {
  const int rc = anchor->position(px, py, pwidth);
  sync_rect();
  return rc;
}

void CListItem::update_global_pos(coord par_x_glob, coord par_y_glob) {
  sync_rect();
  CDrawable::update_global_pos(par_x_glob, par_y_glob);
  anchor->update_global_pos(par_x_glob, par_y_glob);
}

int8_t CListItem::unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) {
  if (const int8_t rc = anchor->unset_old_focus(new_focus, old_focus); rc != 0) return rc;
  return CDrawable::unset_old_focus(new_focus, old_focus);
}

int CListItem::set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) {
  *out_focus = nullptr;
  if (param.type != FOCUS_BY_COORD) return 0;
  sync_rect();
  coord lx = 0;
  coord ly = 0;
  win.local_pos(param.param.coord.x, param.param.coord.y, lx, ly);
  // The left and top edges count, the right and bottom ones do not: with x 10 and width 50, lx
  // from 10 to 59 hits and 60 misses.
  if (x <= lx && lx < x + width && y <= ly && ly < y + height) *out_focus = &focus_info;
  return 0;
}

int CListItem::select() {
  // Flips the focus mark that draw tests before framing the item; the checked flag is left alone.
  focus_info.focused = focus_info.focused == 0 ? 1 : 0;
  return 0;
}

int CListItem::min_max_width(::min_max_width& mmw) { return anchor->min_max_width(mmw); }

}  // namespace zuk::rnm
