/*
 * Builds a submit or reset button from the loader's record, gives it a width fixed by its label,
 * and places and paints it. The shared input base does the common parsing and calls back into
 * button_load, which stores the label in the widget still under construction. The label must
 * therefore be loaded before it is measured, and the format must be put in force before either
 * measuring or painting. Placement goes through the base, after which the label is centred in the
 * resulting height; drawing uses a canvas kept between calls.
 */
#include "browser/rnm/CButton.h"

#include <new>
#include <string>

#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/rnm/rnm_field.h"
#include "browser/rnm/rnm_global.h"
#include "platforms/terminal/terminfo/terminal_info.h"

namespace zuk::rnm {

namespace {

// Label margins: horizontal, then vertical; the high-quality screen's
// bevel needs more room.
struct button_margins {
  uint16_t side;
  uint16_t vertical;
};
constexpr button_margins kHqMargins{10, 5};
constexpr button_margins kPlainMargins{5, 2};
// What the fixed width adds to the label beyond the two side margins.
constexpr int kButtonSlack = 1;

int button_failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_glob->err.rnm_errno = rc;
  return rc;
}

// The cast is unchecked: it relies on ctor passing its own, non-const button as the widget.
CButton& button_of(const CUnit* widget) { return const_cast<CButton&>(static_cast<const CButton&>(*widget)); }

// The whole record: the kind, the formats and borders, the label.
int button_load(const CUnit* widget, const uint8_t* data, rnm_input* input, CInpBase* base) {
  const CLoader* loader = rnm_glob->loader.get();
  // `loader->p` is the end of the record; if it lay before `data`, the subtraction below would
  // turn into a huge unsigned length.
  if (loader == nullptr || loader->p < data) return RNM_ERR_LOADER;
  const std::span<const uint8_t> rec(data, static_cast<std::size_t>(loader->p - data));
  if (rec.empty()) return RNM_ERR_LOADER;
  if (rec[0] != INP_SUBMIT && rec[0] != INP_RESET) return RNM_ERR_RUNTIME;
  input->type = static_cast<InputType>(rec[0]);
  // Reading starts after the kind byte, and the result is the offset at which the label begins.
  const int after = base->read_look(rec, 1);
  if (after < 0) return after;
  try {
    if (read_cstr(rec, static_cast<std::size_t>(after), button_of(widget).label) == std::string::npos)
      return RNM_ERR_LOADER;
  } catch (const std::bad_alloc&) {
    return RNM_ERR_MEMORY;
  }
  return 0;
}

bool button_hq_screen() { return (terminal_info.capabilities & HW_COLOR_SCR) != 0; }

// The label's extent: 0, or the platform's code.
int button_measure(const std::string& label, HmiTE& te) {
  return HmiCanvTE(label.c_str(), static_cast<int16_t>(label.size()), &te,
                   rnm_glob->scrtype == PRINT_SCREEN ? 1 : 0);
}

}  // namespace

std::unique_ptr<CButton> CButton::ctor(CPositioner* par_posr, int8_t nanch_flag) {
  record_last_object(clss);
  auto self = rnm_alloc<CButton>();
  if (!self) return nullptr;
  self->anch_flag = nanch_flag;
  // The base gets the raw pointer before `self->base` is set, so button_load works with the `base`
  // argument and not with the member.
  self->base = CInpBase::ctor(par_posr, &button_load, self.get(), 1, 1, nullptr, nullptr);
  if (!self->base) return nullptr;
  CInpBase& b = *self->base;
  // HmiCanvTE is given no font, so the format has to be selected first.
  if (const int rc = b.format.set_gc(); rc < 0) {
    button_failed(rc);
    return nullptr;
  }
  HmiTE te{};
  if (const int rc = button_measure(self->label, te); rc < 0) {
    // The platform's own code is kept here, while `rnm_errno` gets the engine's code for the
    // failure.
    rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
    button_failed(RNM_ERR_TEXT_WIDTH);
    return nullptr;
  }
  const button_margins m = button_hq_screen() ? kHqMargins : kPlainMargins;
  const int xh = b.format.x_height();
  if (xh < 0) {
    button_failed(xh);
    return nullptr;
  }
  // A label 40 wide gives 40 + 20 + 1 = 61 with the high-quality margins and 40 + 10 + 1 = 51 with
  // the plain ones.
  self->init2(te.w + 2 * m.side + kButtonSlack, m.side, m.side, m.vertical, static_cast<uint16_t>(xh),
              b.format.valign, par_posr);
  return self;
}

int CButton::position(coord /*px*/, coord /*py*/, coord w) {
  if (const int rc = base->format.set_gc(); rc < 0) return button_failed(rc);
  if (const int rc = set_text(label.c_str(), 0); rc < 0) return button_failed(rc);
  const int placed = base->position(w, 1);
  if (placed < 0) return placed;
  // Measured after the base has placed the button, because centring needs its height. A height of
  // 30 with a text height of 16 and a baseline of 12 puts the baseline at 7 + 12 = 19.
  HmiTE te{};
  if (const int rc = button_measure(label, te); rc < 0) {
    rnm_glob->err.u32_errcode = static_cast<int16_t>(rc);
    return button_failed(RNM_ERR_POSITION);
  }
  // The label centred from top to bottom.
  set_baseline(static_cast<uint16_t>(((height - te.h) >> 1) + te.baseline));
  return placed;
}

int CButton::draw(Color bgrnd, CDrawWin& win) {
  CTxtFormat& f = field_format(*base);
  const Color fill = field_fill(f);
  // Outside the window no canvas is made or repainted.
  if (inside_win(win) == 0) return CTxtUnit::draw(bgrnd, win);
  if (!has_canvas()) {
    if (const int rc = init_canvas(0); rc < 0) return button_failed(rc);
  }
  // The canvas may hold the previous drawing, so it is cleared each time before painting.
  clear_canvas(fill);
  if (const int rc = f.set_gc(); rc < 0) return button_failed(rc);
  return field_paint(*this, *base, fill, win);
}

int CButton::set_focus(focus_param& param, CDrawWin& win, rnm_focus_element** out_focus) {
  // Bit 1: a button may take the first focus of a screen.
  return field_set_focus(*this, anch_flag, *base, 3, param, win, out_focus);
}

int CButton::split_on_two(coord /*w*/, std::unique_ptr<CUnit>& rest) {
  // An empty `rest` with 0 reports that nothing was split off, whatever the width.
  rest.reset();
  return 0;
}

}  // namespace zuk::rnm
