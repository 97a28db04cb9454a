/*
 * Lays out and draws a box whose text comes from one of two sources, chosen by text_flag. While
 * the flag is 0, draw reads the variable through get_inp_txt and rebuilds the content block;
 * set_text raises the flag and builds the block from the caller's string instead, so that the next
 * draw leaves it alone. Either way set_textarea makes the block and set_frame places the window it
 * is drawn through. The outer size is settled in ctor from columns, rows, font metrics and frame,
 * and the later methods rely on it.
 */
#include "browser/rnm/CTextArea.h"

#include <algorithm>
#include <new>

#include "browser/rnm/CFormattedText.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_global.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "platforms/terminal/hmiopt/hmi_text.h"
#include "varlib/logic/valref.h"

namespace zuk::rnm {

namespace {

// Columns of an input that gives none.
constexpr int kDefaultColumns = 6;

int area_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}


// Gives null for a null widget and for one of another class, so the callbacks below test the
// result before they use it.
CTextArea* area_of(const CUnit* widget) {
  return const_cast<CTextArea*>(dynamic_cast<const CTextArea*>(widget));
}

}  // namespace

CTextArea::~CTextArea() {
  // The block and the window go before the base their text belongs to.
  textarea.reset();
  win.reset();
}

// Handed to CInpBase::ctor as a callback. The columns travel in input->size only as far as ctor,
// which reads them there and then sets the field back to 0. buf must hold at least two bytes.
int CTextArea::load_specific(const CUnit* widget, const uint8_t* buf, rnm_input* input, CInpBase* /*base*/) {
  if (CTextArea* self = area_of(widget); self != nullptr) self->rows = buf[0];
  input->size = buf[1];
  return 0;
}

int CTextArea::set_text(const CUnit* widget, const char* text) {
  CTextArea* self = area_of(widget);
  if (self == nullptr) return 0;
  // Raised before the block is built, so that draw does not replace this text with the variable's
  // value.
  self->text_flag = 1;
  return self->set_textarea(text, self->x, self->y);
}

// A lock of 1 changes nothing. Another value goes straight into text_flag, so 0 makes the next
// draw read the variable again.
void CTextArea::lock_text(const CUnit* widget, int8_t lock) {
  CTextArea* self = area_of(widget);
  if (self != nullptr && lock != 1) self->text_flag = lock;
}

std::unique_ptr<CTextArea> CTextArea::ctor(CPositioner* par_posr, int8_t nanch_flag) {
  record_last_object(clss);
  auto self = rnm_alloc<CTextArea>();
  if (!self) return nullptr;
  self->anch_flag = nanch_flag;
  self->base = CInpBase::ctor(par_posr, load_specific, self.get(), 1, 0, set_text, lock_text);
  if (!self->base) return nullptr;
  record_last_object(clss);
  CInpBase& b = *self->base;
  // The font has to be selected before the text width and line height are asked for below.
  if (const int rc = b.format.set_gc(); rc < 0) {
    area_failed(rc);
    return nullptr;
  }
  const int dbl = rnm_glob->scrtype == PRINT_SCREEN ? 1 : 0;
  rnm_input& in = b.input();
  const int columns = in.size != 0 ? in.size : kDefaultColumns;
  const int text_w = HmiTextGetTextWidth(columns, dbl);
  const int line_h = HmiTextGetFontMaxHeight(dbl);
  // A line height of 0 counts as a failure too, because the rows are worked out by dividing by it.
  if (text_w < 0 || line_h <= 0) {
    rnm_glob->err.u32_errcode = static_cast<int16_t>(text_w < 0 ? text_w : line_h);
    area_failed(RNM_ERR_TEXT_WIDTH);
    return nullptr;
  }
  const int f = b.get_max_frame();
  int h = self->rows * line_h + 2 * f;
  // A box taller than the display loses whole rows, not part of one. With 20 rows of 16, a frame
  // of 2 and a display height of 240, h is 324; rows becomes 236 / 16 = 14 and h becomes 228.
  if (h > g_HmiDisplayResolutionY) {
    self->rows = std::max(0, (g_HmiDisplayResolutionY - 2 * f) / line_h);
    h = self->rows * line_h + 2 * f;
  }
  // x_height can return a negative code, which would become a huge height as uint16_t, so it is
  // taken as 0.
  const int xh = b.format.x_height();
  self->CUnit::ctor(static_cast<uint16_t>(h), static_cast<uint16_t>(std::max(xh, 0)), b.format.valign, par_posr);
  self->width = text_w + 2 * f;
  self->height = h;
  in.size = 0;
  if (self->base->join_inputs() < 0) return nullptr;
  return self;
}

// Running out of memory is caught here and recorded like the other failures, so callers need only
// test for an empty result and then return rnm_errno.
std::optional<std::string> CTextArea::get_inp_txt() {
  const rnm_input& in = base->input();
  try {
    valref var;
    if (VarlibValrefSet(&var, VALREF_VARNAME, in.varname.c_str(), 0) < 0) {
      area_failed(RNM_ERR_MEMORY);
      return std::nullopt;
    }
    const auto text = VarlibValref(&var, in.scope);
    if (!text) {
      area_failed(RNM_ERR_VARLIB);
      return std::nullopt;
    }
    return text->str();
  } catch (const std::bad_alloc&) {
    area_failed(RNM_ERR_MEMORY);
    return std::nullopt;
  }
}

// The old block is dropped first and the new one is stored only when every step has worked, so
// after a failure textarea is null.
int CTextArea::set_textarea(const char* text, coord px, coord py) {
  textarea.reset();
  const int f = base->get_max_frame();
  const Color bg = base->format.color.backgrnd;
  auto block = CBlock::ctor2(static_cast<uint16_t>(width), static_cast<uint16_t>(height), bg, nullptr, 0);
  if (!block) return rnm_glob->err.rnm_errno;
  auto content = CFormattedText::ctor2(block->posr.get(), 0, base->format);
  if (!content) return rnm_glob->err.rnm_errno;
  if (const int rc = content->add_text(text != nullptr ? text : ""); rc < 0) return area_failed(rc);
  if (const int rc = block->add_element(std::move(content)); rc < 0) return area_failed(rc);
  // One pixel is left free between frame and text: with a width of 100 and a frame of 2 the text
  // starts at px + 3 and wraps at 94.
  const int laid = block->position(px + f + 1, py + f + 1, width - 2 * f - 2);
  if (laid < 0) return area_failed(laid);
  textarea = std::move(block);
  return 0;
}

// The window is made once and then reused; its place and inner size are set again at each call, as
// the box may have moved since.
int CTextArea::set_frame(CDrawWin& parent) {
  const int f = base->get_max_frame();
  coord gx = 0;
  coord gy = 0;
  parent.global_pos(x + f, y + f, gx, gy);
  if (!win) {
    win = CDrawWin::ctor(gx, gy, width, height - 2 * f, 0);
    if (!win) return area_failed(RNM_ERR_MEMORY);
    win->set_canvas(parent.canvas, parent.direct_draw);
  }
  win->set_position(gx, gy);
  win->width = width - 2 * f;
  win->height = height - 2 * f;
  win->emb_win(parent, gx, gy);
  return 0;
}

int CTextArea::draw(Color bgrnd, CDrawWin& parent) {
  // Outside the window the variable is not read and no block is built.
  if (inside_win(parent) == 0) return CUnit::draw(bgrnd, parent);
  if (text_flag == 0) {
    const auto text = get_inp_txt();
    if (!text) return rnm_glob->err.rnm_errno;
    if (const int rc = set_textarea(text->c_str(), x, y); rc < 0) return rc;
  }
  const Color bg = base->format.color.backgrnd;
  if (bg != bgrnd && bg != COLOR_TRANSP) {
    if (const int rc = fill(bg, parent); rc < 0) return area_failed(rc);
  } else if (bg == COLOR_TRANSP && text_flag != 0) {
    // The edited text is drawn alone, over what the box showed before: a
    // transparent box is cleared to the paper it lies on first.
    const Color paper = bgrnd != COLOR_TRANSP ? bgrnd : COLOR_WHITE;
    if (const int rc = fill(paper, parent); rc < 0) return area_failed(rc);
  }
  if (textarea) {
    if (const int rc = set_frame(parent); rc < 0) return rc;
    if (const int rc = textarea->draw(bg == COLOR_TRANSP ? bgrnd : bg, *win); rc < 0) return area_failed(rc);
  }
  if (text_flag != CInpBase::kTextKept) text_flag = 0;
  // The frame is rendered last, after the fill and the text.
  if (const int rc = base->render_frame(*this, parent); rc < 0) return area_failed(rc);
  return 0;
}

int CTextArea::position(coord /*px*/, coord /*py*/, coord pwidth) {
  if (const int rc = base->format.set_gc(); rc < 0) return area_failed(rc);
  const auto text = get_inp_txt();
  if (!text) return rnm_glob->err.rnm_errno;
  if (const int rc = set_textarea(text->c_str(), x, y); rc < 0) return rc;
  const int rc = base->position(pwidth, 0);
  if (rc < 0) return area_failed(rc);
  return rc;
}

void CTextArea::update_global_pos(coord par_x_glob, coord par_y_glob) {
  CUnit::update_global_pos(par_x_glob, par_y_glob);
  if (textarea) textarea->update_global_pos(par_x_glob, par_y_glob);
}

// The content block is asked first; a nonzero answer from it ends the search before the unit
// itself is asked.
int8_t CTextArea::unset_old_focus(CDrawable* new_focus, CDrawable* old_focus) {
  if (textarea) {
    if (const int8_t rc = textarea->unset_old_focus(new_focus, old_focus); rc != 0) return rc;
  }
  return CUnit::unset_old_focus(new_focus, old_focus);
}

int CTextArea::set_focus(focus_param& param, CDrawWin& parent, rnm_focus_element** out_focus) {
  *out_focus = nullptr;
  // With anch_flag set, a request by coordinates is settled by a hit test on the whole box, frame
  // included. The right and bottom edges are outside: x 10 and width 50 take 10 to 59. A miss
  // leaves *out_focus null and still returns 0.
  if (anch_flag != 0 && param.type == FOCUS_BY_COORD) {
    coord lx = 0;
    coord ly = 0;
    parent.local_pos(param.param.coord.x, param.param.coord.y, lx, ly);
    if (x <= lx && lx < x + width && y <= ly && ly < y + height) *out_focus = &base->focus_info;
    return 0;
  }
  return shared_set_focus(param, parent, base->posr, base->focus_info, 1, out_focus);
}

int CTextArea::select() {
  base->select();
  return 0;
}

// The box does not adapt to its text, so both limits are the same width.
int CTextArea::min_max_width(::min_max_width& mmw) {
  mmw.min_width = mmw.max_width = static_cast<uint16_t>(width);
  mmw.br_before = mmw.br_after = 0;
  return 0;
}

}  // namespace zuk::rnm
