// The operations shared by every kind, and those of anchors and buttons.
#include <string>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_focus_ops.h"
#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_focus.h"
#include "varlib/logic/valref.h"
#include "varlib/varlib.h"

int cvbr_focus_op::activate(cvbr_focus* f, int touch_flag) const {
  return touch_flag != 0 ? touch_proc(f) : 0;
}

int cvbr_focus_op::finalize(cvbr_focus*, int) const {
  return 0;
}

namespace {

bool reset_button(const rnm_focus_element* element) {
  return element != nullptr && element->type == RNM_INPUT && element->focusElements.input.type == INP_RESET;
}

}  // namespace

int cvbr_focus_refused(cvbr_focus* f, int rc) {
  if (rc == 2 && cvbr_context.rnm != nullptr && RnmRenderFocusOn(cvbr_context.rnm, f->focus) == nullptr &&
      RnmErrno() != 0) {
    cvbr_exception_reason(CVBR_ERR_RNM, RnmErrno(), __LINE__);
    return CVBR_ERR_RNM;
  }
  return rc;
}

int cvbr_focus_op::fc_change(cvbr_focus* f, rnm_focus_element* element, int touch_flag) const {
  if (!cvbr_context.baddata_flag) cvbr_context.baddata_cnt = 0;
  int mode = CVBR_FIN_SUBMIT;
  if (reset_button(element)) {
    // A touched reset button undoes the screen at once: what was being
    // typed goes with the rest, unchecked.
    if (touch_flag != 0) {
      mode = CVBR_FIN_RESET;
    } else {
      // A key only brings the focus there: what was typed waits unchecked,
      // for OK on the button to undo it or for the focus to move on.
      rnm_focus_element* input = f->focus;
      const int held = cvbr_input_hold(f);
      if (held < 0) return held;
      if (held != 0) {
        if (const int rc = cvbr_focus_activate(f, element, 0); rc != 0) return rc;
        f->held = input;
        return 0;
      }
    }
  } else if (f->held != nullptr) {
    // From the button: back on the held input its typing goes on; anywhere
    // else it is finished first, as leaving the input finishes it.
    if (element == f->held) return cvbr_input_resume(f, touch_flag);
    if (const int rc = cvbr_input_release(f, CVBR_FIN_SUBMIT); rc != 0) return rc;
  }
  // Refused: the refused element keeps the focus, to be answered and typed
  // again.
  if (const int rc = finalize(f, mode); rc != 0) return cvbr_focus_refused(f, rc);
  return cvbr_focus_activate(f, element, touch_flag);
}

int cvbr_focus_op::key_proc(cvbr_focus*, int) const {
  return 0;
}

int cvbr_focus_op::touch_proc(cvbr_focus*) const {
  return 0;
}

int cvbr_focus_op::char_entered(cvbr_focus*, int) const {
  return 0;
}

int cvbr_focus_op::blink(cvbr_focus*) const {
  return 0;
}

int cvbr_focus_op::scroll(cvbr_focus*) const {
  return 0;
}

namespace {

tml_scope* screen_scope() {
  return cvbr_context.rnm != nullptr ? cvbr_context.rnm->pntScope : nullptr;
}

class anchor_ops final : public cvbr_focus_op {
 public:
  int key_proc(cvbr_focus* f, int key) const override { return key == CVBR_KEY_ENTER ? touch_proc(f) : 0; }
  int touch_proc(cvbr_focus* f) const override {
    if (f->focus == nullptr) return 0;
    std::string address;
    {
      auto text = VarlibValref(&f->focus->focusElements.anchor.uri, screen_scope());
      if (!text) {
        cvbr_exception_reason(CVBR_ERR_VARLIB, text.error(), __LINE__);
        return CVBR_ERR_VARLIB;
      }
      address = text->str();
    }
    return cvbr_follow_link(address.c_str(), 0);
  }
};

class button_ops final : public cvbr_focus_op {
 public:
  int key_proc(cvbr_focus* f, int key) const override { return key == CVBR_KEY_ENTER ? touch_proc(f) : 0; }
  int touch_proc(cvbr_focus* f) const override {
    if (!reset_button(f->focus)) {
      set_state(CVBR_ST_NEXTSC);
      return 0;
    }
    // What a key left here unchecked is undone with the rest.
    f->held = nullptr;
    if (const int rc = VarlibUndo(screen_scope()); rc < 0) {
      cvbr_exception_reason(CVBR_ERR_VARLIB, rc, __LINE__);
      return CVBR_ERR_VARLIB;
    }
    // A reset submits nothing: the values it undid are not checked.
    cvbr_next_screen(false);
    return 0;
  }
};

const cvbr_focus_op k_generic_op;
const anchor_ops k_anchor_op;
const button_ops k_button_op;

}  // namespace

const cvbr_focus_op& generic_op = k_generic_op;
const cvbr_focus_op& anchor_op = k_anchor_op;
const cvbr_focus_op& button_op = k_button_op;
