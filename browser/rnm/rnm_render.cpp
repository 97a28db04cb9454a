// Drawing the open screen, moving its focus, touches, the edited text of an
// input and bad-data screens.
#include <iterator>

#include "browser/rnm/CInpBase.h"
#include "browser/rnm/CPrint.h"
#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_errors.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "utils/tracelog/tracelog.h"

using namespace zuk::rnm;

namespace {

// The window movement of each command but RNM_RENDER.
constexpr nav_dir kMoves[] = {
    WIN_REFRESH,    WIN_DOWN,       WIN_UP,    WIN_PG_DOWN, WIN_PG_UP, WIN_LOCK_DOWN, WIN_LOCK_UP,
    WIN_NEXT_FOCUS, WIN_PREV_FOCUS, WIN_ENTER, WIN_NUMKEY,  WIN_CLEAR, WIN_SUBMIT,    WIN_CANCEL,
};
// The command itself is the index, so the table needs one entry for each up to RNM_CANCEL. The
// check covers the count, not the order.
static_assert(std::size(kMoves) == RNM_CANCEL + 1);

// More steps than any screen has focusable elements.
constexpr std::size_t kFocusWalkLimit = 4096;

// Reports the code and returns null. Callers that return an element therefore give null both for a
// failure and for no focus.
rnm_focus_element* failed(int rc) {
  RNM_TRACE_FAIL();
  rnm_error_handler(rc);
  return nullptr;
}

// `ptr2` is untyped, so the cast is made only after the element's type says it is an input.
CInpBase* input_base(const rnm_cx* rnm, rnm_focus_element* element) {
  if (rnm == nullptr || element == nullptr || element->type != RNM_INPUT) return nullptr;
  return static_cast<CInpBase*>(element->ptr2);
}

}  // namespace

rnm_focus_element* RnmRender(rnm_cx* rnm, int command, rnm_focus_element* obj_id) {
  if (command < RNM_RENDER || command > RNM_CANCEL) return failed(RNM_ERR_RUNTIME);
  if (rnm == nullptr) return nullptr;
  // Only the render command prints; other commands on a print screen go on to `navigate`. Printing
  // gives no focus, so null is returned on success too.
  if (command == RNM_RENDER && rnm->type == PRINT_SCREEN) {
    auto* print = dynamic_cast<CPrint*>(rnm->data);
    const int rc = print != nullptr ? print->print() : RNM_ERR_RUNTIME;
    if (rc < 0) failed(rc);
    return nullptr;
  }
  nav_dir dir = kMoves[command];
  if (command == RNM_RENDER) {
    // `rnm_open_screen` sets `initf`, so the first render of a screen initialises it and later
    // ones only refresh.
    dir = rnm->initf != 0 ? WIN_INIT : WIN_REFRESH;
    rnm->initf = 0;
  }
  if (rnm->data == nullptr) return nullptr;
  rnm_focus_element* focus = nullptr;
  if (const int rc = rnm->data->navigate(dir, obj_id, &focus); rc < 0) return failed(rc);
  return focus;
}

// Moves the focus step by step until it reaches `target`. With the order A, B, C, D, focus on C
// and target A, the walk goes to D, stops, then returns through C and B to A. If the target is not
// found, the element where the walk ended is drawn and returned, so the caller must compare the
// result.
rnm_focus_element* RnmRenderFocusOn(rnm_cx* rnm, rnm_focus_element* target) {
  if (rnm == nullptr || rnm->data == nullptr || target == nullptr) return nullptr;
  CScreen& screen = *rnm->data;
  // Forwards, then back: the walk stops at either end of the order. Only
  // the screen it ends on is drawn.
  const int8_t drawing = rnm_glob->disable_rendring;
  rnm_glob->disable_rendring = 1;
  int rc = 0;
  for (const nav_dir dir : {WIN_NEXT_FOCUS, WIN_PREV_FOCUS}) {
    rnm_focus_element* at = screen.focused;
    // The limit ends the walk even if the focus order goes round in a circle without meeting the
    // target.
    for (std::size_t step = 0; at != target && step < kFocusWalkLimit; ++step) {
      rnm_focus_element* next = nullptr;
      rc = screen.navigate(dir, nullptr, &next);
      if (rc < 0 || next == nullptr || next == at) break;
      at = next;
    }
    if (rc < 0 || at == target) break;
  }
  // The saved value is restored before the error check, so a failed walk does not leave drawing
  // turned off. The refresh below needs it restored to show the result.
  rnm_glob->disable_rendring = drawing;
  if (rc < 0) return failed(rc);
  rnm_focus_element* focus = nullptr;
  if (rc = screen.navigate(WIN_REFRESH, nullptr, &focus); rc < 0) return failed(rc);
  return focus;
}

rnm_focus_element* RnmProcessTouch(rnm_cx* rnm, int16_t x, int16_t y) {
  if (rnm == nullptr || rnm->data == nullptr) return nullptr;
  rnm_focus_element* focus = nullptr;
  if (const int rc = rnm->data->touch_lookup(x, y, &focus); rc < 0) return failed(rc);
  return focus;
}

int RnmRenderInputText(rnm_cx* rnm, const char* text) {
  if (text == nullptr || rnm == nullptr || rnm->data == nullptr || rnm->data->focused == nullptr) return 0;
  auto* input = static_cast<CInpBase*>(rnm->data->focused->ptr2);
  // Switched back to 0 after the drawing; nothing between the two calls returns early, so failures
  // pass through it too.
  HmiGraphicSetAreaRefreshOption(1);
  const int w = HmiGraphicGetWidthUserAreaResolution();
  const int h = HmiGraphicGetHeightUserAreaResolution();
  if (HmiGraphicGetScreen_w() != w && HmiGraphicGetScreen_h() != h) {
    HmiGraphicPixelFill(static_cast<uint32_t>(HmiGraphicGetScreen_x()),
                        static_cast<uint32_t>(HmiGraphicGetScreen_y()),
                        static_cast<uint32_t>(HmiGraphicGetScreen_w()),
                        static_cast<uint32_t>(HmiGraphicGetScreen_h()), COLOR_WHITE, 0);
  }
  // The text is set, then drawn, then locked, and the first failure skips the remaining steps.
  // Without an input object the focused element is still redrawn.
  int rc = input != nullptr ? input->set_text(text) : 0;
  rnm_focus_element* focus = nullptr;
  if (rc >= 0) rc = rnm->data->navigate(WIN_REFRESH_ELEM, nullptr, &focus);
  if (rc >= 0 && input != nullptr) rc = input->lock_text(1);
  HmiGraphicSetAreaRefreshOption(0);
  if (rc < 0) {
    failed(rc);
    return rc;
  }
  return 0;
}

void RnmUnlockInputText(rnm_cx* rnm) {
  if (rnm == nullptr || rnm->data == nullptr || rnm->data->focused == nullptr) return;
  if (auto* input = static_cast<CInpBase*>(rnm->data->focused->ptr2); input != nullptr)
    (void)input->lock_text(0);
}

// Sets and locks the text of a given input, which need not have the focus, and draws nothing. An
// element that is not an input is ignored with 0. `RnmReleaseInputText` undoes the lock.
int RnmKeepInputText(rnm_cx* rnm, rnm_focus_element* input, const char* text) {
  CInpBase* base = input_base(rnm, input);
  if (base == nullptr || text == nullptr) return 0;
  int rc = base->set_text(text);
  if (rc >= 0) rc = base->lock_text(CInpBase::kTextKept);
  if (rc < 0) {
    failed(rc);
    return rc;
  }
  return 0;
}

void RnmReleaseInputText(rnm_cx* rnm, rnm_focus_element* input) {
  if (CInpBase* base = input_base(rnm, input); base != nullptr) (void)base->lock_text(0);
}

int RnmRenderBaddata(rnm_cx* rnm, rnm_focus_element* pntElement) {
  TRACE(RNM, "Render baddata.");
  if (rnm == nullptr) return rnm_error_handler(RNM_ERR_BADDATA);
  CBaddata* baddata = nullptr;
  // Without an element the form's own bad-data screen is meant; with one, the screen of that
  // input. Finding neither is an error.
  if (pntElement == nullptr && rnm->type == TFORM_SCREEN) {
    baddata = rnm->customScrProps.form.baddata.get();
  } else if (pntElement != nullptr && pntElement->type == RNM_INPUT) {
    baddata = pntElement->focusElements.input.baddata;
  }
  if (baddata == nullptr) {
    RNM_TRACE_FAIL();
    return rnm_error_handler(RNM_ERR_BADDATA);
  }
  // From here on rendering, touches and queries go to the bad-data screen, while `screen` still
  // owns the original. `RnmStopBaddata` points `data` back.
  rnm->data = baddata;
  int rc = baddata->set_params(rnm->screen->targ);
  rnm_focus_element* focus = nullptr;
  if (rc >= 0) rc = baddata->navigate(WIN_INIT, nullptr, &focus);
  if (rc < 0) {
    RNM_TRACE_FAIL();
    return rnm_error_handler(rc);
  }
  return 0;
}

rnm_focus_element* RnmStopBaddata(rnm_cx* rnm) {
  TRACE(RNM, "Stop baddata.");
  if (rnm == nullptr || !rnm->screen) return nullptr;
  rnm->data = rnm->screen.get();
  rnm_focus_element* focus = nullptr;
  // The screen was already initialised before the bad-data screen covered it, so it is refreshed
  // rather than started again.
  if (const int rc = rnm->data->navigate(WIN_REFRESH, nullptr, &focus); rc < 0) return failed(rc);
  return focus;
}

void RnmRenderMode(int mode) {
  // Bit 2 wins over bit 1: mode 3 turns drawing off, mode 1 turns it on, and mode 0 changes
  // nothing.
  if ((mode & 2) != 0)
    rnm_glob->disable_rendring = 1;
  else if ((mode & 1) != 0)
    rnm_glob->disable_rendring = 0;
}
