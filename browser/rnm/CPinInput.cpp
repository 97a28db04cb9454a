/*
 * Builds and draws the PIN entry field around a CInpBase that holds its format and input settings.
 * The record is read through the pin_load callback, and the width may come from a measured run of
 * asterisks. Typed text arrives through pin_take_text, which sets text_flag; the next draw inside
 * the window shows that text and clears the flag, while a draw without the flag empties the field.
 */
#include "browser/rnm/CPinInput.h"

#include <string>

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_field.h"
#include "browser/rnm/rnm_global.h"

namespace zuk::rnm {

namespace {

// The first byte of a PIN input's record.
constexpr uint8_t kPinRecordMark = 11;

int pin_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

// The downcast holds because ctor() registers these callbacks with its own CPinInput as the
// widget.
CPinInput& pin_of(const CUnit* widget) { return const_cast<CPinInput&>(static_cast<const CPinInput&>(*widget)); }

// The whole record: the mark, then the formats and borders.
int pin_load(const CUnit* /*widget*/, const uint8_t* data, rnm_input* input, CInpBase* base) {
  const CLoader* loader = rnm_glob->loader.get();
  // The record is the bytes from `data` up to the loader's place; a place before `data` would turn
  // into a huge length in the cast below.
  if (loader == nullptr || loader->p < data) return RNM_ERR_LOADER;
  const std::span<const uint8_t> rec(data, static_cast<std::size_t>(loader->p - data));
  if (rec.empty()) return RNM_ERR_LOADER;
  if (rec[0] != kPinRecordMark) return RNM_ERR_RUNTIME;
  input->type = INP_PINENTRY;
  const int after = base->read_look(rec, 1);
  return after < 0 ? after : 0;
}

int pin_take_text(const CUnit* widget, const char* text) {
  CPinInput& self = pin_of(widget);
  self.text_flag = 1;
  return self.set_text(text, 1);
}

void pin_lock_text(const CUnit* widget, int8_t lock) { pin_of(widget).text_flag = lock; }

// A size of 4 gives four asterisks, a size of 0 gives six.
std::string pin_stars(const rnm_input& in) { return std::string(static_cast<std::size_t>(in.size != 0 ? in.size : 6), '*'); }

}  // namespace

std::unique_ptr<CPinInput> CPinInput::ctor(CPositioner* par_posr) {
  record_last_object(clss);
  auto self = rnm_alloc<CPinInput>();
  if (!self) return nullptr;
  self->base = CInpBase::ctor(par_posr, &pin_load, self.get(), 1, 1, &pin_take_text, &pin_lock_text);
  if (!self->base) return nullptr;
  CInpBase& b = *self->base;
  if (const int rc = b.format.set_gc(); rc < 0) {
    pin_failed(rc);
    return nullptr;
  }
  // Stays -1 when the size is 0 and the width is not 0xFFFF. Otherwise the asterisks are measured:
  // at 12 units each, a size of 4 gives 48.
  int w = -1;
  if (b.input().size != 0 || b.width == 0xFFFF) {
    HmiTE te{};
    if (const int rc = HmiCanvTE("*", 1, &te, rnm_glob->scrtype == PRINT_SCREEN ? 1 : 0); rc < 0) {
      rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
      pin_failed(RNM_ERR_TEXT_WIDTH);
      return nullptr;
    }
    w = static_cast<int>(pin_stars(b.input()).size()) * te.w;
  }
  if (field_init(*self, b, w, par_posr) < 0) return nullptr;
  return self;
}

// Laid out with the asterisks, so the field's size does not follow how much has been typed.
int CPinInput::position(coord /*px*/, coord /*py*/, coord w) {
  if (const int rc = base->format.set_gc(); rc < 0) return pin_failed(rc);
  if (const int rc = set_text(pin_stars(base->input()).c_str(), 0); rc < 0) return pin_failed(rc);
  return base->position(w, 1);
}

int CPinInput::draw(Color bgrnd, CDrawWin& win) {
  CTxtFormat& f = field_format(*base);
  const Color fill = field_fill(f);
  // Tested before text_flag is looked at, so a draw outside the window does not use up the text
  // handed over.
  if (inside_win(win) == 0) return CTxtUnit::draw(bgrnd, win);
  if (const int rc = field_clear(*this, f, fill); rc < 0) return rc;
  // Empty until the engine hands over what has been typed.
  if (text_flag == 0) {
    if (const int rc = set_text("", 0); rc < 0) return pin_failed(rc);
  } else {
    text_flag = 0;
  }
  return field_paint(*this, *base, fill, win);
}

int CPinInput::set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) {
  return field_set_focus(*this, 0, *base, 1, param, win, out_focus);
}

int CPinInput::split_on_two(coord /*w*/, std::unique_ptr<CUnit>& rest) {
  rest.reset();
  return 0;
}

}  // namespace zuk::rnm
