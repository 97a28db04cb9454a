/*
 * Loads a list record, turns its ";"-separated value into item lines inside a block, and runs the
 * list's focus, scrolling and drawing. Opening notes each item's state, moving the bar or touching
 * an item changes it, and closing either restores that state or writes the checked values to the
 * variable. Layout sets content_h, the visible height, while scroll_y says how far the items are
 * shifted; hit tests and drawing share both through the inner window. set_frame must bring that
 * window up to date before arrows or items are used. The same code serves the list in the page and
 * the pop-up, told apart by overlapping.
 */
#include "browser/rnm/CList.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string_view>

#include "browser/rnm/CListItem.h"
#include "browser/rnm/CLoader.h"
#include "browser/rnm/CPositioner.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_readers.h"
#include "browser/rnm/rnm_utils.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "varlib/cast.h"
#include "varlib/logic/compiled_logic.h"
#include "varlib/varlib.h"

namespace zuk::rnm {

namespace {

constexpr std::size_t kListBorder = 3;

// A pop-up hides what lies under it: its items' background, else the one
// it is drawn on, else white.
Color popup_background(Color items, Color under) {
  if (items != COLOR_TRANSP) return items;
  return under != COLOR_TRANSP ? under : COLOR_WHITE;
}

// Records the code and hands it back, so a failing path can do both in one return.
int list_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}


}  // namespace

CList::CList() {
  focus_info.type = RNM_LIST;
  focus_info.ptr = this;
  // Starts the value as unspecified, so the destructor can free it even when reading the record
  // fails early.
  VarlibValrefSet(&value, VALREF_UNSPECIFIED, nullptr, 0);
}

CList::~CList() {
  // The items leave list.items as they go.
  block.reset();
  VarlibValrefFree(&value);
}

std::unique_ptr<CList> CList::ctor(CPositioner* par_posr) {
  record_last_object(clss);
  CLoader* loader = rnm_glob->loader.get();
  const uint8_t* at = loader != nullptr ? loader->get_bin_data() : nullptr;
  if (at == nullptr) return nullptr;
  // The record's length is the distance from its start to the loader's read position. A position
  // before the start gives 0, which read_record refuses as too short.
  const std::size_t size = loader->p >= at ? static_cast<std::size_t>(loader->p - at) : 0;
  return ctor2(par_posr, {at, size}, 0);
}

// Walks the record with pos as the running offset: two single bytes, then a format and a
// three-byte border for the normal look and again for the focused one, two strings, and the value.
// If each format took 10 bytes, the borders would start at 12 and 25 and the strings at 28.
int CList::read_record(std::span<const uint8_t> rec) {
  if (rec.size() < 2) return list_failed(RNM_ERR_LOADER);
  rows = static_cast<int8_t>(rec[0]);
  list.multiple = rec[1];
  std::size_t pos = 2;
  for (int which = 0; which < 2; ++which) {
    CTxtFormat& f = which == 0 ? format : format_infocus;
    const int used = f.load(rec.subspan(std::min(pos, rec.size())));
    if (used < 0) return list_failed(used);
    pos += static_cast<std::size_t>(used);
    if (rec.size() < pos + kListBorder) return list_failed(RNM_ERR_LOADER);
    (which == 0 ? border : border_infocus) = read_border(rec, pos);
    pos += kListBorder;
  }
  try {
    for (std::string* s : {&list.varname, &list.formatter}) {
      pos = read_cstr(rec, pos, *s);
      if (pos == std::string::npos) return list_failed(RNM_ERR_LOADER);
    }
    // Without a formatter in the record the variable's own is copied, so var_text and finalize
    // later work with the same one.
    if (list.formatter.empty()) {
      const auto own = VarlibGetFormatter(list.scope, list.varname.c_str());
      if (own && *own != nullptr) list.formatter = *own;
    }
  } catch (const std::bad_alloc&) {
    return list_failed(RNM_ERR_MEMORY);
  }
  const int used = read_valref(rec, pos, &value);
  if (used < 0) return list_failed(used);
  return 0;
}

std::unique_ptr<CList> CList::ctor2(CPositioner* par_posr, std::span<const uint8_t> bin, uint8_t noverlapping) {
  record_last_object(clss);
  auto self = rnm_alloc<CList>();
  if (!self) return nullptr;
  self->posr = par_posr;
  self->overlapping = noverlapping;
  // The scope must be set before the record is read, because read_record already looks up the
  // variable's formatter in it.
  self->list.scope = rnm_glob->scope;
  if (self->read_record(bin) < 0) return nullptr;
  // The frame takes the wider of the two borders, so gaining or losing focus does not shift the
  // items. It is known only once the record has been read.
  const auto f = static_cast<uint16_t>(self->get_max_frame());
  self->block = CBlock::ctor2(self->format.width, self->format.height, self->format.color.backgrnd, nullptr, 0);
  if (!self->block) return nullptr;
  // Reserves the scroll bar's room on one side: a frame of 2 gives margins of 2, 2, 12 and 2.
  const frame_dimension margins{f, f, static_cast<uint16_t>(f + LIST_SCRL_WIDTH), f};
  self->block->set_margins(&margins, nullptr, nullptr);
  self->up_scrl = CScroller::ctor(SCRL_LIST_UP);
  if (!self->up_scrl) return nullptr;
  self->dn_scrl = CScroller::ctor(SCRL_LIST_DOWN);
  if (!self->dn_scrl) return nullptr;
  record_last_object(clss);
  // Items come before the height calculation, which needs their number.
  if (self->create_items() < 0) return nullptr;
  const int h = self->format.txt_line_height();
  if (h <= 0) {
    list_failed(h < 0 ? h : RNM_ERR_FONT);
    return nullptr;
  }
  self->line_h = h;
  // With items, their number sets the height and the record's rows value is not used. Five items
  // of 16 pixels give 80, and rows then becomes 80 / 16 - 1 = 4. An empty list is sized from the
  // record's rows, or as three lines when that is below 2.
  int content = self->items > 0 ? self->items * h : (self->rows < 2 ? 3 : self->rows) * h;
  // Content taller than the display is cut to one line less than the display height: at 320 pixels
  // and 16 per line, 30 items get 304.
  if (content > g_HmiDisplayResolutionY) content = g_HmiDisplayResolutionY - h;
  // As the terminal does: the arrows lock only for no rows or fewer items
  // than rows, `rows` counting one line less than the content holds.
  self->rows = static_cast<int8_t>(content / h - 1);
  self->content_h = content;
  if (self->rows == 0 || self->items < self->rows) self->up_scrl->locked = self->dn_scrl->locked = 1;
  return self;
}

int CList::create_items() {
  // Items are made once; a repeated call succeeds without adding them again.
  if (init_flag != 0) return 0;
  init_flag = 1;
  const auto varval = var_text(list, list.scope);
  if (!varval) return rnm_glob->err.rnm_errno;
  if (overlapping != 0) deselect_all();
  std::string text;
  if (VarlibIsValrefSpecified(&value)) {
    // Only a text makes items: a constant or a variable of another type is
    // refused.
    if (valref_is_constant(value.type) && value.type != VALREF_STRING) return list_failed(RNM_ERR_LIST_VALUE);
    if (value.type == VALREF_VARNAME && VarlibGetType(list.scope, value.text.c_str()) != TML_VAR_STRING)
      return list_failed(RNM_ERR_LIST_VALUE);
    const auto v = VarlibValref(&value, list.scope);
    if (!v) return list_failed(RNM_ERR_LIST_VALUE);
    try {
      text = v->str();
    } catch (const std::bad_alloc&) {
      return list_failed(RNM_ERR_MEMORY);
    }
  }
  if (text.empty()) {
    // An empty list is not a failure. The flag keeps set_focus from opening it.
    empty = 1;
    return 0;
  }
  const std::string_view all(text);
  // Cuts the text at each ";" and keeps empty pieces between separators: "a;;b" makes three items,
  // the middle one with an empty label, while "a;b;" makes two.
  for (std::size_t at = 0;;) {
    const std::size_t sep = all.find(';', at);
    const std::string_view piece = all.substr(at, sep == std::string_view::npos ? std::string_view::npos : sep - at);
    // A last ";" ends the list: nothing follows it.
    if (sep == std::string_view::npos && piece.empty() && at > 0) break;
    if (const int rc = create_single_item(piece, *varval); rc < 0) return rc;
    if (sep == std::string_view::npos) break;
    at = sep + 1;
  }
  items = static_cast<int>(block->items.size());
  return 0;
}

int CList::create_single_item(std::string_view label, std::string_view varval) {
  auto item = CListItem::ctor(*this, block->posr.get(), label, varval);
  // A code already recorded is passed on; RNM_ERR_INIT is used only when there is none.
  if (!item) return rnm_glob->err.rnm_errno < 0 ? rnm_glob->err.rnm_errno : list_failed(RNM_ERR_INIT);
  if (const int rc = block->add_element(std::move(item)); rc < 0) return list_failed(rc);
  return 0;
}

std::optional<std::string> CList::var_text(const rnm_list& fields, tml_scope* scope) {
  try {
    getvar gv;
    gv.name = fields.varname;
    if (!fields.formatter.empty()) VarlibValrefSet(&gv.format, VALREF_STRING, fields.formatter.c_str(), 0);
    // Asks for the size first, then reads into a buffer of exactly that many bytes.
    const int size = VarlibGetvarSize(&gv, scope, nullptr);
    if (size < 1) {
      list_failed(RNM_ERR_VARLIB);
      return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    const int got = VarlibGetvar(&gv, scope, std::span<char>(text.data(), text.size()), nullptr);
    if (got < 1) {
      list_failed(RNM_ERR_VARLIB);
      return std::nullopt;
    }
    // The reported count is one more than the text kept: 5 leaves four characters, and 1 leaves an
    // empty string, which is a valid result.
    text.resize(static_cast<std::size_t>(got - 1));
    return text;
  } catch (const std::bad_alloc&) {
    list_failed(RNM_ERR_MEMORY);
    return std::nullopt;
  }
}

CListItem* CList::item_at(std::size_t i) const {
  return i < block->items.size() ? static_cast<CListItem*>(block->items[i].get()) : nullptr;
}

// Joins the checked values, converts the result to the variable's type and writes it. Checked "a"
// and "c" give "a;c". Nothing checked gives an empty string, as does a single checked item whose
// value is empty.
int CList::finalize() {
  std::string joined;
  try {
    for (const rnm_list_item* item : list.items) {
      if (item->checked == 0) continue;
      joined += item->value;
      joined += ';';
    }
  } catch (const std::bad_alloc&) {
    return list_failed(RNM_ERR_MEMORY);
  }
  if (!joined.empty()) joined.pop_back();
  const tml_variable_type type = VarlibGetType(list.scope, list.varname.c_str());
  if (type == TML_VAR_ERROR) return list_failed(RNM_ERR_VARLIB);
  void* converted = nullptr;
  const char* fmt = list.formatter.empty() ? nullptr : list.formatter.c_str();
  if (VarlibConvert(joined.c_str(), TML_VAR_STRING, type, fmt, &converted) < 0) {
    std::free(converted);
    return list_failed(RNM_ERR_VARLIB);
  }
  const int rc = VarlibWrite(list.scope, list.varname.c_str(), converted);
  // The converted value belongs to this method and is released whether or not the write succeeded.
  std::free(converted);
  return rc < 0 ? list_failed(RNM_ERR_VARLIB) : 0;
}

void CList::deselect_all() {
  if (!block) return;
  for (const auto& d : block->items) static_cast<CListItem&>(*d).deselect_item();
}

void CList::mark_open() {
  // Returns early for an open list, so the states kept for a cancel stay those from the moment it
  // was opened.
  if (is_open()) return;
  for (const auto& d : block->items) static_cast<CListItem&>(*d).keep_open_state();
  focus_info.inner_nav = 1;
}

void CList::auto_select() {
  // In a single-choice list the check follows the bar. With multiple choice, moving the bar leaves
  // the checks alone.
  if (list.multiple == 0 && focused != nullptr) focused->select_item();
}

coord CList::items_height() const {
  int bottom = 0;
  // Item positions include the block's top margin, so the frame is subtracted afterwards to get
  // the height of the lines alone.
  for (const auto& d : block->items) bottom = std::max<int>(bottom, d->y + d->height);
  return std::max(0, bottom - get_max_frame());
}

coord CList::get_real_width() const {
  return overlapping != 0 && items_height() <= content_h ? (width - LIST_SCRL_WIDTH) : width;
}

// Chooses where the pop-up goes, then sizes it. The order of preference for a full fit is under
// the field, above it, then over the window; if nothing fits, the list is cut to whole lines and
// scrolls.
void CList::set_pos(const CDrawable& head_box, CDrawWin& w) {
  const int f = get_max_frame();
  const int h = std::max<int>(line_h, 1);
  coord gx = 0;
  coord gy = 0;
  w.global_pos(head_box.x_glob, head_box.y_glob, gx, gy);
  int wanted = items * h + 2 * f;
  const int hmin = 2 * h + 2 * f;
  const int above = gy - w.y - 1;
  const int below = (w.y + w.height) - (gy + head_box.height) - 1;
  const int space = w.height - 8;
  enum class Place { under, over_top, over_window } place = Place::under;
  // Take a window 320 high from y 0, a field at 200 with height 20, lines of 16 and a frame of 1.
  // Ten items want 162; below there are 99 pixels, above 199, so the list goes above with its top
  // at 199 - 162 = 37.
  if (wanted <= below) {
    place = Place::under;
  } else if (wanted <= above) {
    place = Place::over_top;
  } else if (wanted <= space) {
    place = Place::over_window;
  } else if (below < above && hmin <= above) {
    // Nothing fits in full, but the room above is the larger and holds at least two lines, so a
    // shortened list goes there.
    place = Place::over_top;
  } else if (below < above || below < hmin) {
    place = Place::over_window;
  }
  // Rounds a height down to whole lines plus the frame, so no line is cut: 99 pixels with lines of
  // 16 and a frame of 1 give 6 * 16 + 2 = 98.
  const auto whole_lines = [&](int room) { return h * std::max(0, (room - 2 * f) / h) + 2 * f; };
  int top = 0;
  switch (place) {
    case Place::under:
      top = gy + head_box.height + 1;
      if (wanted > below) wanted = whole_lines(below);
      break;
    case Place::over_window:
      top = w.y + 4;
      if (wanted > space) wanted = whole_lines(space);
      break;
    case Place::over_top:
      if (wanted > above) wanted = whole_lines(above);
      top = w.y + above - wanted;
      break;
  }
  ::min_max_width mmw;
  (void)min_max_width(mmw);
  const int less = overlapping != 0 ? LIST_SCRL_WIDTH : 0;
  int wide = mmw.max_width - less;
  int left = gx;
  // Shifts the list left until it ends at the window's edge, and narrows it only when the whole
  // window is too small. In a window 240 wide, a list of 80 starting at 200 moves to 160.
  if (left + wide > w.x + w.width) {
    left = std::max<int>(w.x, w.x + w.width - wide);
    wide = w.x + w.width - left;
  }
  wide = std::max(wide, head_box.width - less);
  content_h = wanted - 2 * f;
  // Without a scroll bar the items take its room.
  const bool bar = items * h > content_h;
  const auto uf = static_cast<uint16_t>(f);
  const frame_dimension margins{uf, uf, static_cast<uint16_t>(bar ? f + LIST_SCRL_WIDTH : f), uf};
  // The margins must be set before the block is positioned below, since they decide how much width
  // the items get.
  block->set_margins(&margins, nullptr, nullptr);
  block->width_len = static_cast<uint16_t>(wide);
  format.width = static_cast<uint16_t>(wide);
  format.height = static_cast<uint16_t>(wanted);
  coord lx = 0;
  coord ly = 0;
  w.local_pos(left, top, lx, ly);
  (void)block->position(lx, ly, wide);
  x = x_glob = lx;
  y = y_glob = ly;
  width = wide;
  height = wanted;
  // The block was laid out in the window's own coordinates, so its parent origin is 0, 0.
  block->update_global_pos(0, 0);
  // A new content height can make the old scroll offset too large, so it is brought back into
  // range.
  scroll_y = std::clamp<coord>(scroll_y, 0, std::max(0, items_height() - content_h));
  if (win) win->width = width - 2 * f;
}

// Creates the inner window on first use and afterwards updates it from the parent, whose position
// or offset may have changed. The scroll offset is added to the parent's, which is what moves the
// items.
int CList::set_frame(CDrawWin& parent) {
  const int f = get_max_frame();
  coord gx = 0;
  coord gy = 0;
  parent.global_pos(x + f, y + f, gx, gy);
  if (!win) {
    win = CDrawWin::ctor(gx, gy, width - 2 * f, height - 2 * f, 0);
    if (!win) return list_failed(RNM_ERR_MEMORY);
  }
  win->set_canvas(parent.canvas, parent.direct_draw);
  win->set_position(gx, gy);
  win->width = width - 2 * f;
  win->height = height - 2 * f;
  win->par_x_offset = parent.par_x_offset;
  win->prev_offset = parent.par_y_offset;
  win->int_offset_d = scroll_y;
  win->par_y_offset = parent.par_y_offset + scroll_y;
  // Set once the last line is in view: 160 pixels of items in a content height of 96 reach it at
  // scroll_y 64.
  win->eodns_ = items_height() - scroll_y <= content_h ? 1 : 0;
  return 0;
}

void CList::scroll_by(int dy) {
  // The furthest scroll leaves the last line at the bottom edge, and is 0 when all items fit.
  const int most = std::max(0, items_height() - content_h);
  scroll_y = std::clamp(scroll_y + dy, 0, most);
}

void CList::show_focused() {
  if (focused == nullptr) return;
  // The item's rectangle is refreshed first because its position and height are read right after.
  focused->sync_rect();
  const int top = focused->y - get_max_frame();
  const int bottom = top + focused->height;
  if (top < scroll_y) scroll_by(top - scroll_y);
  // Scrolls just far enough: a line ending at 112 in a view of 96 moves the items by 16. An item
  // taller than the view ends up aligned at its bottom.
  if (bottom > scroll_y + content_h) scroll_by(bottom - (scroll_y + content_h));
}

int CList::move_bar(focus_direction dir) {
  const std::size_t n = block->items.size();
  if (n == 0) return 0;
  // Used when no item has the bar yet: going forward starts at the first item, going back at the
  // last.
  std::size_t next = dir == NEXT_IN_FOCUS ? 0 : n - 1;
  for (std::size_t i = 0; i < n; ++i) {
    if (block->items[i].get() != focused) continue;
    // The bar stops at either end and does not wrap round.
    next = dir == NEXT_IN_FOCUS ? std::min(i + 1, n - 1) : (i == 0 ? 0 : i - 1);
    break;
  }
  focus_item(item_at(next));
  show_focused();
  return 0;
}

void CList::focus_item(CListItem* item) {
  // select is called both on the item losing the bar and on the one gaining it, so without this
  // check the same item would get it twice. The item must not be null unless nothing is focused.
  if (item == focused) return;
  if (focused != nullptr) focused->select();
  item->select();
  focused = item;
  // The block keeps its own note of the focused item, which must change together with the list's.
  block->focused = item;
}

int CList::scroll(focus_param& param) {
  for (CScroller* arrow : {up_scrl.get(), dn_scrl.get()}) {
    arrow->set_position(*win);
    rnm_focus_element* got = nullptr;
    if (const int rc = arrow->set_focus(param, *win, &got); rc < 0) return list_failed(rc);
    if (got == nullptr) continue;
    if (arrow->locked == 0 && arrow->is_active(*win) != 0)
      scroll_by(arrow == up_scrl.get() ? -line_h : line_h);
    // A touch on a locked arrow also counts as taken, so it does not fall through to an item.
    return 1;
  }
  return 0;
}

int CList::navigate(focus_param& param, CDrawWin& parent) {
  // Keys act on item state alone and need no window: -1 reverts the item under the bar, -2 resets
  // every item.
  if (param.type == FOCUS_BY_KEY) {
    if (param.param.key == -1 && focused != nullptr) focused->revert_item();
    if (param.param.key == -2) {
      for (const auto& d : block->items) static_cast<CListItem&>(*d).reset_to_default();
    }
    return 0;
  }
  if (const int rc = set_frame(parent); rc < 0) return rc;
  if (param.type == FOCUS_BY_COORD) {
    if (const int rc = scroll(param); rc != 0) return rc;
    // Comes after the arrow test, so scrolling a closed list by touch does not open it.
    mark_open();
    rnm_focus_element* got = nullptr;
    if (const int rc = block->set_focus(param, *win, &got); rc < 0) return list_failed(rc);
    if (got == nullptr) return 0;
    auto* item = static_cast<CListItem*>(got->ptr);
    focus_item(item);
    item->revert_item();
    return 0;
  }
  if (param.param.dir.lock_focus != 0) {
    scroll_by(param.param.dir.dir == NEXT_IN_FOCUS ? line_h : -line_h);
    return 0;
  }
  return move_bar(param.param.dir.dir);
}

// Routes each focus event: entering opens the list, submit and cancel close it, and touches, keys
// and directions go on to navigate. out_focus stays null unless the list takes or keeps the focus.
int CList::set_focus(focus_param& param, CDrawWin& parent, rnm_focus_element** out_focus) {
  *out_focus = nullptr;
  scrolling = 0;
  switch (param.type) {
    case FOCUS_ENTER:
      if (is_open()) {
        *out_focus = &focus_info;
      } else if (empty == 0) {
        mark_open();
        // A pop-up starts with nothing checked. This must follow mark_open, or a cancel would
        // restore the cleared state.
        if (overlapping != 0) deselect_all();
        if (const int rc = set_frame(parent); rc < 0) return rc;
        (void)move_bar(NEXT_IN_FOCUS);
        auto_select();
        *out_focus = &focus_info;
      }
      return 0;
    case FOCUS_SUBMIT:
    case FOCUS_CANCEL:
      if (!is_open() || empty != 0) return 0;
      // A cancelled list shows again what it held when it was opened.
      if (param.type == FOCUS_CANCEL) {
        for (const auto& d : block->items) static_cast<CListItem&>(*d).restore_open_state();
      } else if (overlapping != 0 && focused != nullptr) {
        // Submitting a pop-up takes the item under the bar, and must do so before focused is
        // cleared below.
        focused->select_item();
      }
      block->clear_focus();
      for (const auto& d : block->items) static_cast<CListItem&>(*d).remove_focus();
      focused = nullptr;
      focus_info.inner_nav = 0;
      // The list is closed before the variable is written, so it stays closed even if the write
      // fails.
      if (param.type == FOCUS_SUBMIT) return finalize();
      *out_focus = &focus_info;
      return 0;
    case FOCUS_BY_COORD: {
      const coord full = width;
      // Narrows the width for the hit test alone; it is put back before any of the returns.
      width = get_real_width();
      const int rc = shared_set_focus(param, parent, posr, focus_info, 1, out_focus);
      width = full;
      if (rc < 0 || *out_focus == nullptr || empty != 0) return rc;
      const int nav = navigate(param, parent);
      if (nav < 0) return nav;
      scrolling = nav == 1 ? 1 : 0;
      return 0;
    }
    default:
      break;
  }
  // A closed list, or a direction with lock_focus set, takes the shared path. Otherwise an open
  // list moves its own bar.
  if (!is_open() || (param.type == FOCUS_BY_DIR && param.param.dir.lock_focus != 0))
    return shared_set_focus(param, parent, posr, focus_info, 1, out_focus);
  if (const int rc = navigate(param, parent); rc < 0) return rc;
  *out_focus = &focus_info;
  auto_select();
  return 0;
}

int CList::position(coord px, coord py, coord pwidth) {
  int x0 = px == -1 ? 0 : px;
  int y0 = py == -1 ? 0 : py;
  if (posr != nullptr) {
    if (const int rc = posr->finalize(); rc < 0) return list_failed(rc);
    // With a positioner the list starts on a fresh line below what is already placed, whatever py
    // says.
    y0 = posr->get_bottom();
  }
  ::min_max_width mmw;
  if (const int rc = min_max_width(mmw); rc < 0) return rc;
  // A width of 0xFFFF in the format means none was given, so the list takes its widest item's
  // width as far as the room allows.
  const int wanted = format.width != 0xFFFF ? calculate_length_value(pwidth, pwidth, format.width)
                                            : std::min<int>(pwidth, mmw.max_width);
  const int laid = block->position(x0, y0, wanted);
  if (laid < 0) return list_failed(laid);
  x = block->x;
  y = block->y;
  width = std::max<int>(block->width, wanted);
  // Only the visible part counts towards the layout: content of 80 with a frame of 2 takes 84
  // pixels, however many items lie beyond it.
  height = content_h + 2 * get_max_frame();
  if (posr != nullptr) {
    if (const int rc = posr->set_new_line(y + height); rc < 0) return list_failed(rc);
  }
  return y + height;
}

void CList::update_global_pos(coord par_x_glob, coord par_y_glob) {
  CDrawable::update_global_pos(par_x_glob, par_y_glob);
  // The block gets the same origin as the list, not the list's own position, because position laid
  // it out in the parent's coordinates.
  if (block) block->update_global_pos(par_x_glob, par_y_glob);
}

int8_t CList::unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) {
  if (block) {
    // The block's items are asked first, and a nonzero answer from them ends the search.
    if (const int8_t rc = block->unset_old_focus(new_focus, old_focus); rc != 0) return rc;
  }
  return CDrawable::unset_old_focus(new_focus, old_focus);
}

int CList::select() {
  // Each call flips the state, so two calls cancel out. draw picks the border from it.
  focus_info.focused = focus_info.focused == 0 ? 1 : 0;
  return 0;
}

int CList::min_max_width(::min_max_width& mmw) {
  if (items > 0 || format.width != 0xFFFF) {
    if (const int rc = group_min_max_width(block->items, mmw); rc < 0) return list_failed(rc);
    const int frame = 2 * get_max_frame() + LIST_SCRL_WIDTH;
    // The cap at 0xFFFE leaves room for the increment below, which would otherwise wrap to 0 in 16
    // bits. Items 50 wide with a frame of 2 give 50 + 4 + 10 + 1 = 65.
    mmw.min_width = static_cast<uint16_t>(std::min(mmw.min_width + frame, 0xFFFE));
    mmw.max_width = static_cast<uint16_t>(std::min(mmw.max_width + frame, 0xFFFE));
  } else {
    mmw.min_width = 8;
    mmw.max_width = 64;
  }
  ++mmw.min_width;
  ++mmw.max_width;
  mmw.br_before = mmw.br_after = 0;
  return 0;
}

// Draws the bar's edge and the two lines that close off the arrows, then the arrows in the inner
// window, which set_frame must have prepared. For an inner height of 80 the lines lie at 11 and
// 68, leaving 11 pixels for each arrow.
int CList::draw_scroll_bar(CDrawWin& parent) {
  const int f = get_max_frame();
  coord gx = 0;
  coord gy = 0;
  parent.global_pos(x + width - f - LIST_SCRL_WIDTH, y + f, gx, gy);
  const coord inner_h = height - 2 * f;
  int rc = parent.draw_vert_line(gx, gy, inner_h, 1, borderSolid, COLOR_BLACK);
  if (rc >= 0) rc = parent.draw_hor_line(gx, gy + 11, LIST_SCRL_WIDTH, 1, borderSolid, COLOR_BLACK);
  if (rc >= 0) rc = parent.draw_hor_line(gx, gy + inner_h - 12, LIST_SCRL_WIDTH, 1, borderSolid, COLOR_BLACK);
  if (rc < 0) return list_failed(rc);
  for (CScroller* arrow : {up_scrl.get(), dn_scrl.get()}) {
    arrow->set_position(*win);
    if (const int arc = arrow->draw(COLOR_TRANSP, *win); arc < 0) return list_failed(arc);
  }
  return 0;
}

int CList::draw(Color bgrnd, CDrawWin& parent) {
  // A pop-up is drawn only while open, in its focused border.
  const border_prop& b = focus_info.focused != 0 || overlapping != 0 ? border_infocus : border;
  const Color items_bg = popup_background(format.color.backgrnd, bgrnd);
  if (overlapping != 0) {
    // Painted before the items, so what lies under the pop-up does not show through.
    if (const int rc = fill(items_bg, parent); rc < 0) return list_failed(rc);
  }
  if (const int rc = set_frame(parent); rc < 0) return rc;
  const Color inside = overlapping != 0 ? items_bg : bgrnd;
  if (const int rc = block->draw(inside, *win); rc < 0) return list_failed(rc);
  // The frame lies in the block's margins: it needs no room of its own.
  if (b.width > 0) {
    coord gx = 0;
    coord gy = 0;
    parent.global_pos(x, y, gx, gy);
    if (const int rc = parent.render_frame(gx, gy, width, height, b.width, b.border_style, b.color); rc < 0)
      return list_failed(rc);
  }
  // A list in the page shows its bar even when all items fit, while a pop-up shows it only when
  // there is something to scroll.
  if (overlapping == 0 || items_height() > content_h) return draw_scroll_bar(parent);
  return 0;
}

}  // namespace zuk::rnm
