/*
 * Builds, sizes, lays out and draws a one-line field whose content comes either from its variable
 * or from the editing engine. The constructor function hands the shared input base callbacks
 * through which new text and a lock value reach the widget, and both of these set text_flag. A
 * draw inside the window reads that flag to decide whether to format the variable again or leave
 * the shown text alone. Failures leave their code in rnm_glob->err.
 */
#include "browser/rnm/CInput.h"

#include <cstring>

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_field.h"
#include "browser/rnm/rnm_global.h"
#include "platforms/terminal/hmiopt/hmi_text.h"

namespace zuk::rnm {

namespace {

int input_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

int input_double_size() { return rnm_glob->scrtype == PRINT_SCREEN ? 1 : 0; }

// The first of the record's two own bytes is the length in characters.
int input_load_size(const CUnit* /*widget*/, const uint8_t* data, rnm_input* input, CInpBase* /*base*/) {
  input->size = data[0];
  return 0;
}

// The base passes its widget back as a const CUnit. The downcast holds because ctor registers
// these callbacks with a CInput and nothing else.
CInput& input_of(const CUnit* widget) { return const_cast<CInput&>(static_cast<const CInput&>(*widget)); }

int input_take_text(const CUnit* widget, const char* text) {
  CInput& self = input_of(widget);
  self.text_flag = 1;
  return self.set_text(text, 1);
}

void input_lock_text(const CUnit* widget, int8_t lock) { input_of(widget).text_flag = lock; }

// The width of `text` in the current font: the width, or -32907.
int input_text_width(const char* text) {
  HmiTE te{};
  if (const int rc = HmiCanvTE(text, static_cast<int16_t>(std::strlen(text)), &te,
                               input_double_size());
      rc < 0) {
    rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
    return input_failed(RNM_ERR_TEXT_WIDTH);
  }
  return te.w;
}

}  // namespace

std::unique_ptr<CInput> CInput::ctor(CPositioner* par_posr, int8_t nanch_flag) {
  record_last_object(clss);
  auto self = rnm_alloc<CInput>();
  if (!self) return nullptr;
  self->anch_flag = nanch_flag;
  self->base = CInpBase::ctor(par_posr, &input_load_size, self.get(), 1, 0, &input_take_text, &input_lock_text);
  if (!self->base) return nullptr;
  CInpBase& b = *self->base;
  // Sets the field's font before any measuring, since the widths below are taken in the current
  // font.
  if (const int rc = b.format.set_gc(); rc < 0) {
    input_failed(rc);
    return nullptr;
  }
  const int w = self->fixed_width_for_type();
  // -1 is a valid answer meaning no fixed width; anything lower is a failure whose code is already
  // recorded.
  if (w < -1) return nullptr;
  if (field_init(*self, b, w, par_posr) < 0) return nullptr;
  return self;
}

// Multiplies a character count by the width of one sample character. With digits 8 wide, a number
// of size 4 gets (4 + 1) * 8 = 40, and one without a size but with automatic width gets 6 * 8 =
// 48.
int CInput::fixed_width_for_type() {
  const rnm_input& in = base->input();
  const bool automatic = base->width == 0xFFFF;
  if (in.size == 0 && !automatic) return -1;
  switch (in.type) {
    case INP_NUMBER: {
      const int c = input_text_width("0");
      if (c < 0) return c;
      return in.size != 0 ? (in.size + 1) * c : 6 * c;
    }
    case INP_DATE: {
      if (in.size == 0) return input_text_width("2999/99/99 99:99:99");
      const int c = input_text_width("0");
      return c < 0 ? c : in.size * c;
    }
    case INP_PASSWORD: {
      const int c = input_text_width("*");
      if (c < 0) return c;
      return (in.size != 0 ? in.size : 6) * c;
    }
    default: {
      const int w = HmiTextGetTextWidth(in.size != 0 ? in.size : 6, input_double_size());
      if (w < 0) {
        rnm_glob->err.u32_errcode = static_cast<int16_t>(w);
        return input_failed(RNM_ERR_TEXT_WIDTH);
      }
      return w;
    }
  }
}

int CInput::position(coord /*px*/, coord /*py*/, coord w) {
  if (const int rc = base->format.set_gc(); rc < 0) return input_failed(rc);
  auto text = field_text();
  if (!text) return text.error();
  if (const int rc = set_text(text->c_str(), 0); rc < 0) return input_failed(rc);
  return base->position(w, 1);
}

int CInput::draw(Color bgrnd, CDrawWin& win) {
  CTxtFormat& f = field_format(*base);
  const Color fill = field_fill(f);
  // Leaves before text_flag is touched, so text handed over while the field is out of the window
  // is not used up.
  if (inside_win(win) == 0) return CTxtUnit::draw(bgrnd, win);
  if (const int rc = field_clear(*this, f, fill); rc < 0) return rc;
  // With 0 the variable is read afresh. A 1 keeps the handed-over text for this draw and drops to
  // 0, so the next draw shows the variable again; kTextKept stays until a callback changes it.
  if (text_flag == 0) {
    auto text = field_text();
    if (!text) return text.error();
    if (const int rc = set_text(text->c_str(), 0); rc < 0) return input_failed(rc);
  } else if (text_flag != CInpBase::kTextKept) {
    text_flag = 0;
  }
  return field_paint(*this, *base, fill, win);
}

int CInput::set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) {
  return field_set_focus(*this, anch_flag, *base, 1, param, win, out_focus);
}

int CInput::split_on_two(coord /*w*/, std::unique_ptr<CUnit>& rest) {
  rest.reset();
  return 0;
}

}  // namespace zuk::rnm
