/*
 * Turns the loader's current list record into a one-line field whose CList is shown in an
 * overlapping window while open. position() fixes the field's size and the arrow's height, which
 * draw_field() and the touch test in set_focus() then rely on. set_focus() chooses between open(),
 * which registers the drop-down with a window and passes the focus to the list, and close(), which
 * ends the choice and takes it off again. Field and list share one focus element,
 * list_box->focus_info, and owner_win keeps the window from open() to close().
 */
#include "browser/rnm/CDropDown.h"

#include <algorithm>

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CLoader.h"
#include "browser/rnm/rnm_bitmaps.h"
#include "browser/rnm/CPositioner.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "browser/rnm/rnm_utils.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "platforms/terminal/hmiopt/hmi_display.h"

namespace zuk::rnm {

namespace {

// Longest path of a bitmap in the image storage.
constexpr int kArrowPathMax = 81;
// Where the arrow lies in its bitmap: x for a list with items and for an
// empty one, and y.
constexpr coord kArrowX = 11;
constexpr coord kEmptyArrowX = 1;
constexpr coord kArrowY = 11;

// Stores the code as rnm_errno and returns it, so that a caller can record a failure and leave in
// one statement.
int drop_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}


}  // namespace

// An open drop-down is still registered with owner_win, so it is taken off before the object goes
// away.
CDropDown::~CDropDown() {
  if (is_open() && owner_win != nullptr) owner_win->remove_overlapping(this);
  if (dn_arrow.bm != nullptr) HmiCanvFree(&dn_arrow);
}

std::unique_ptr<CDropDown> CDropDown::ctor(CPositioner* par_posr) {
  record_last_object(clss);
  CLoader* loader = rnm_glob->loader.get();
  const uint8_t* at = loader != nullptr ? loader->get_bin_data() : nullptr;
  if (at == nullptr) return nullptr;
  // The record runs from its start to the loader's position; a position before the start gives
  // size 0 instead of a wrapped, huge one.
  const std::size_t size = loader->p >= at ? static_cast<std::size_t>(loader->p - at) : 0;
  auto self = rnm_alloc<CDropDown>();
  if (!self) return nullptr;
  // The arrow's bitmap is read first: the list's own arrows come from the
  // same file, and its absence is a file error, not a canvas one.
  char path[kArrowPathMax] = {};
  if (const int rc = FileOpFileName(ST_IMAGES, DROPDOWN_ARROW_FILE, path, kArrowPathMax); rc < 0) {
    drop_failed(RNM_ERR_FILE);
    return nullptr;
  }
  const Result<const HmiCanv*> bitmap = fixed_bitmap(path);
  if (!bitmap) {
    rnm_glob->err.u32_errcode = static_cast<int16_t>(bitmap.error());
    rnm_glob->err.set_resource_uri(DROPDOWN_ARROW_FILE);
    drop_failed(RNM_ERR_FILE);
    return nullptr;
  }
  self->list_box = CList::ctor2(nullptr, {at, size}, 1);
  if (!self->list_box) return nullptr;
  // Recorded a second time after the nested constructor call, so that failures from here on are
  // put down to the drop-down.
  record_last_object(clss);
  CList& list = *self->list_box;
  // Whoever receives the list's focus element reaches the drop-down through it, not the inner
  // list.
  list.focus_info.ptr = self.get();
  // format and list_fi point into the CList that list_box owns, so they are valid only as long as
  // that list is.
  self->format = &list.format;
  self->list_fi = &list.list;
  // The size in the record belongs to the field. It is saved here and then cleared to 0xFFFF in
  // the list's format and block, so that the pop-up is not held to the field's size.
  self->field_w = list.format.width;
  self->field_h = list.format.height;
  list.format.width = list.format.height = 0xFFFF;
  list.block->width_len = list.block->height_len = 0xFFFF;
  self->posr = par_posr;
  const int f = list.get_max_frame();
  self->l_marg = static_cast<uint16_t>(f);
  // The 11 columns hold a gap of 1, the separator of 1 and the arrow of 9. With a frame of 2 and a
  // width of 100 the text ends before column 87, the separator is at 88, the arrow at 89 to 97 and
  // the frame at 98 and 99. draw_field() uses the same offsets, so change both together.
  self->r_marg = static_cast<uint16_t>(f + 11);
  self->y_margins = static_cast<uint16_t>(f);
  self->fixed_width = -1;
  const int xh = list.format.x_height();
  // Checked before the cast to uint16_t, which would turn a negative code into a large height.
  if (xh < 0) {
    drop_failed(xh);
    return nullptr;
  }
  self->CUnit::ctor(0, static_cast<uint16_t>(xh), list.format.valign, par_posr);
  if (const int rc = HmiCanvInit(&self->dn_arrow, DROPDOWN_ARROW, DROPDOWN_ARROW, 1, 0); rc < 0) {
    rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
    drop_failed(RNM_ERR_CANVAS);
    return nullptr;
  }
  const coord ax = list.empty != 0 ? kEmptyArrowX : kArrowX;
  if (const int rc = HmiMapCutCanv(*bitmap, ax, kArrowY, &self->dn_arrow); rc < 0) {
    rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
    drop_failed(RNM_ERR_CANVAS);
    return nullptr;
  }
  return self;
}

std::optional<std::string> CDropDown::get_txt() const { return CList::var_text(*list_fi, rnm_glob->scope); }

// Takes the field's place in its block from its place on the screen: x_glob 120 and x 20 give 100.
// A negative x or y counts as 0.
CRect CDropDown::origin() const {
  CRect o;
  o.x = x_glob - std::max<coord>(x, 0);
  o.y = y_glob - std::max<coord>(y, 0);
  return o;
}

int CDropDown::position(coord /*px*/, coord /*py*/, coord pwidth) {
  if (const int rc = format->set_gc(); rc < 0) return drop_failed(rc);
  const auto text = get_txt();
  if (!text) return rnm_glob->err.rnm_errno;
  uint16_t fw = field_w;
  if (text->empty() && fw == 0xFFFF) fw = static_cast<uint16_t>(DROPDOWN_EMPTY_WIDTH);
  // Drops the size fixed by an earlier call before the texts are measured again.
  fixed_width = -1;
  fixed_height = -1;
  // Without a width of its own the field is as wide as its widest item, so
  // that another pick neither cuts its text nor moves the arrow.
  coord widest = 0;
  if (fw == 0xFFFF) {
    for (const rnm_list_item* item : list_fi->items) {
      if (const int rc = set_text(item->value.c_str(), 0); rc < 0) return rc;
      widest = std::max(widest, width);
    }
  }
  // The loop above measures by setting each item's text, which leaves the last item in the unit,
  // so the current value has to be set after it.
  if (const int rc = set_text(text->c_str(), 0); rc < 0) return rc;
  width = std::max(width, widest);
  // Placed as an input field: its own width and height if given, never
  // wider than the line.
  if (posr != nullptr) posr->set_new_format(format->align, -1, -1);
  // A given width can widen the field but not narrow it: with a widest text of 90, a given 60
  // leaves 90 and a given 150 makes 150. The cap by the line comes later and does cut, so a line
  // of 100 with an indent of 20 allows 80.
  const int16_t nw = std::min<int16_t>(calculate_length_value(pwidth, 0, fw), g_HmiDisplayResolutionX);
  if (nw > width) width = nw;
  if (posr != nullptr) {
    const CPositioner* root = posr->root;
    const auto& lines = root->further_lines();
    const CPositioner* last = lines.empty() ? root : lines.back().get();
    width = std::min<coord>(width, last->width - last->indent);
  }
  fixed_width = width;
  const coord nh = std::min<coord>(
      calculate_length_value(g_HmiDisplayResolutionY, 0, field_h), g_HmiDisplayResolutionY);
  // A given height below the text's own is ignored; a greater one is taken and the baseline moves
  // to it.
  if (nh > height) {
    height = nh;
    set_baseline(static_cast<uint16_t>(nh));
  }
  fixed_height = height;
  // A height of 11 with a frame of 2 leaves 7 rows, so the arrow is cropped from 9 to 7. With no
  // room arrow_h is 0 and draw_field() leaves the arrow out.
  const int inner = height - 2 * list_box->get_max_frame();
  arrow_h = DROPDOWN_ARROW;
  if (inner < DROPDOWN_ARROW && dn_arrow.bm != nullptr) {
    arrow_h = std::max(inner, 0);
    if (const int rc = HmiCanvCropImg(&dn_arrow, DROPDOWN_ARROW, arrow_h); rc < 0) {
      rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
      return drop_failed(RNM_ERR_CANVAS);
    }
  }
  return CTxtUnit::position(-1, -1, -1);
}

// Expects win to be offset for the field's block, as x and y are relative to it; draw() sets that
// up when the list is open.
int CDropDown::draw_field(CDrawWin& win) {
  const bool focused = list_box->focus_info.focused != 0;
  CTxtFormat& fmt = focused ? list_box->format_infocus : list_box->format;
  const border_prop& b = focused ? list_box->border_infocus : list_box->border;
  const auto text = get_txt();
  if (!text) return rnm_glob->err.rnm_errno;
  if (const int rc = fmt.set_gc(); rc < 0) return drop_failed(rc);
  if (const int rc = set_text(text->c_str(), 1); rc < 0) return rc;
  // Gaining or losing the focus changes the format while the text stays the same, so a new
  // rendering is asked for each time.
  rerender_text = 1;
  const Color bg = fmt.color.backgrnd;
  if (bg != COLOR_TRANSP) {
    if (const int rc = fill(bg, win); rc < 0) return drop_failed(rc);
  }
  if (const int rc = CTxtUnit::draw(bg, win); rc < 0) return rc;
  if (inside_win(win) == 0) return 0;
  const int f = list_box->get_max_frame();
  coord gx = 0;
  coord gy = 0;
  win.global_pos(x, y, gx, gy);
  if (b.width > 0) {
    if (const int rc = win.render_frame(gx, gy, width, height, b.width, b.border_style, b.color); rc < 0)
      return drop_failed(rc);
  }
  const coord right = gx + width;
  if (const int rc = win.draw_vert_line(right - f - 10, gy, height, 1, borderSolid, b.color); rc < 0)
    return drop_failed(rc);
  if (arrow_h > 0) {
    // A height of 21 puts the arrow 6 rows down. A height of 5 would give -2, so the row is held
    // at the field's top when it is drawn.
    const coord ay = gy + (height - DROPDOWN_ARROW) / 2;
    if (const int rc = win.map_canvas(&dn_arrow, DROPDOWN_ARROW, arrow_h, right - f - 9, std::max(ay, gy), 0xFF);
        rc < 0)
      return drop_failed(rc);
  }
  return 0;
}

int CDropDown::draw(Color /*bgrnd*/, CDrawWin& win) {
  if (!is_open()) return draw_field(win);
  // While open, the field and its list are drawn by the window they are
  // registered with, in the screen's own coordinates.
  if (win.obj == nullptr) return 0;
  const CRect o = origin();
  pos_holder holder;
  win.group_rel_pos(o, holder);
  const int rc = draw_field(win);
  // The offset is restored before the result is looked at, so that a failed draw does not leave
  // the window shifted.
  win.parent_pos_restore(o, holder);
  if (rc < 0) return rc;
  list_box->set_pos(*this, win);
  return list_box->draw(rnm_glob->c_mode == COLOR_SCR ? COLOR_WHITE : 0, win);
}

int CDropDown::open(CDrawWin& win, bool root_frame, rnm_focus_element** out_focus) {
  if (const int rc = win.add_overlapping(this); rc < 0) return drop_failed(rc);
  // The window just added is the last one; the list is placed and focused in it, not in win.
  CDrawWin& over = *win.overlapping.back();
  if (!root_frame) {
    // The copy was taken inside the field's block: back to the screen's
    // own coordinates.
    const CRect o = origin();
    over.par_x_offset = over.par_x_offset + o.x;
    over.par_y_offset = over.par_y_offset + o.y;
    over.prev_offset = over.prev_offset + o.y;
    over.next_scrl_pos = over.next_scrl_pos + o.y;
  }
  owner_win = &win;
  list_box->set_pos(*this, over);
  focus_param enter;
  enter.type = FOCUS_ENTER;
  // is_open() asks the list, so the open state follows from how the list takes this FOCUS_ENTER
  // and not from a flag kept here.
  return list_box->set_focus(enter, over, out_focus);
}

int CDropDown::close(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) {
  // A pick by key or touch arrives with its own type and becomes a submit; only a cancel stays
  // one. The caller's param is left unchanged because a copy is altered.
  focus_param done = param;
  done.type = param.type == FOCUS_CANCEL ? FOCUS_CANCEL : FOCUS_SUBMIT;
  // The list must finish with win before the removal below, which may end that window.
  const int rc = list_box->set_focus(done, win, out_focus);
  if (owner_win != nullptr) owner_win->remove_overlapping(this);
  owner_win = nullptr;
  return rc;
}

int CDropDown::set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) {
  *out_focus = nullptr;
  const bool opened = is_open();
  if (opened) {
    // As in draw(), an open drop-down answers only through a window that has an obj.
    if (win.obj == nullptr) return 0;
    list_box->set_pos(*this, win);
  }
  const bool has_items = list_box->empty == 0;
  switch (param.type) {
    case FOCUS_ENTER:
      if (!opened) return has_items ? open(win, true, out_focus) : 0;
      return list_box->set_focus(param, win, out_focus);
    case FOCUS_SUBMIT:
    case FOCUS_CANCEL:
      return opened ? close(param, win, out_focus) : 0;
    case FOCUS_BY_COORD: {
      if (!has_items) return 0;
      coord lx = 0;
      coord ly = 0;
      win.local_pos(param.param.coord.x, param.param.coord.y, lx, ly);
      // Closed, the field is asked inside its block; open, in the screen.
      const coord fx = opened ? x_glob : x;
      const coord fy = opened ? y_glob : y;
      // The right and bottom edges are outside: x 10 with width 50 is hit from 10 to 59.
      const bool on_field = fx <= lx && lx < fx + width && fy <= ly && ly < fy + height;
      // This touch comes through the field's block, hence root_frame false, where FOCUS_ENTER
      // passes true. A touch beside the closed field does nothing.
      if (!opened) return on_field ? open(win, false, out_focus) : 0;
      // A touch on the open field skips the list and closes it with a submit. One elsewhere goes
      // to the list, and the pop-up stays open on an error, a miss, while scrolling or without a
      // focused item.
      if (!on_field) {
        const int rc = list_box->set_focus(param, win, out_focus);
        if (rc < 0 || *out_focus == nullptr || list_box->scrolling != 0 || list_box->focused == nullptr) return rc;
      }
      // The touch that closes the pop-up reports the field, so that the
      // screen is drawn again without it at once.
      if (const int rc = close(param, win, out_focus); rc < 0) return rc;
      *out_focus = &list_box->focus_info;
      return 0;
    }
    default:
      break;
  }
  // The closed field takes the focus in the list's own element, whose focused flag draw_field()
  // reads to choose colours and border.
  if (!opened) return shared_set_focus(param, win, posr, list_box->focus_info, 1, out_focus);
  const int rc = list_box->set_focus(param, win, out_focus);
  if (rc < 0) return rc;
  // The list handles the key first; key -1 then submits and closes if an item is focused, while
  // other keys leave the list open.
  if (param.type == FOCUS_BY_KEY && param.param.key == -1 && list_box->focused != nullptr)
    return close(param, win, out_focus);
  return 0;
}

int CDropDown::select() { return list_box->select(); }

int CDropDown::min_max_width(::min_max_width& mmw) {
  if (const int rc = list_box->min_max_width(mmw); rc < 0) return rc;
  // The list's width counts a scroll strip where the field has its arrow. With a strip of 12, a
  // width of 40 becomes 37. The sum is held at 0 before the cast, so that it cannot wrap.
  mmw.min_width = static_cast<uint16_t>(std::max(0, mmw.min_width + DROPDOWN_ARROW - LIST_SCRL_WIDTH));
  mmw.max_width = static_cast<uint16_t>(std::max(0, mmw.max_width + DROPDOWN_ARROW - LIST_SCRL_WIDTH));
  return 0;
}

void CDropDown::update_global_pos(coord par_x_glob, coord par_y_glob) {
  CTxtUnit::update_global_pos(par_x_glob, par_y_glob);
  // An open list is placed by set_pos() when it is drawn or focused, so only a closed one follows
  // the field here.
  if (!is_open()) list_box->update_global_pos(x_glob, y_glob);
}

int8_t CDropDown::unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) {
  // The list is asked first, and a nonzero answer from it ends the search.
  if (const int8_t rc = list_box->unset_old_focus(new_focus, old_focus); rc != 0) return rc;
  return CTxtUnit::unset_old_focus(new_focus, old_focus);
}

}  // namespace zuk::rnm
