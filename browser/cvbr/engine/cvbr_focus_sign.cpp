// The operations of a signature field.
#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_focus_ops.h"
#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/cvbr/engine/cvbr_sign_capture.h"
#include "browser/http/http_post.h"
#include "browser/rnm/rnm.h"
#include "platforms/terminal/terminfo/terminal_caps.h"

namespace {

// Runs a signature field from the opening of its capture to the storing of what was signed.
// activate opens the capture and finalize closes it, the field's state going back to INPUT_ST_OFF
// once the screen is drawn again. ENTER and scroll both end the field in submit mode, while STOP
// on a changed field ends it in reset mode and opens it afresh.
class sign_ops final : public cvbr_focus_op {
 public:
  int activate(cvbr_focus* f, int touch_flag) const override {
    if (terminal_has_touchscreen() == 0) {
      cvbr_exception(CVBR_ERR_SIGN_UNSUPPORTED, __LINE__);
      return CVBR_ERR_SIGN_UNSUPPORTED;
    }
    if (const int rc = cvbr_sign_capture_open(f->focus->focusElements.input); rc < 0) {
      cvbr_exception(rc, __LINE__);
      return rc;
    }
    f->st = INPUT_ST_ON;
    return touch_flag != 0 ? touch_proc(f) : 0;
  }
  int finalize(cvbr_focus* f, int mode) const override {
    // A submitted box keeps what was signed; a reset one what it held.
    const int stored = mode == CVBR_FIN_SUBMIT && f->st != INPUT_ST_OFF
                           ? cvbr_sign_capture_store(f->focus->focusElements.input)
                           : 0;
    // The capture is closed before the store's result is looked at, so a failed store does not
    // leave it open.
    cvbr_sign_capture_close();
    if (stored < 0) {
      cvbr_exception(stored, __LINE__);
      return stored;
    }
    // A null result alone is no failure: it counts only when RnmErrno is set as well.
    if (cvbr_context.rnm != nullptr && RnmRender(cvbr_context.rnm, RNM_RENDER, nullptr) == nullptr &&
        RnmErrno() != 0) {
      cvbr_exception_reason(CVBR_ERR_RNM, RnmErrno(), __LINE__);
      return CVBR_ERR_RNM;
    }
    f->st = INPUT_ST_OFF;
    return 0;
  }
  int key_proc(cvbr_focus* f, int key) const override {
    if (key == CVBR_KEY_STOP && f->st == INPUT_ST_CHANGED) {
      if (const int rc = finalize(f, CVBR_FIN_RESET); rc != 0) return rc;
      return activate(f, 0);
    }
    if (key == CVBR_KEY_ENTER) return finalize(f, CVBR_FIN_SUBMIT);
    return 0;
  }
  int touch_proc(cvbr_focus*) const override { return cvbr_err_pending(); }
  int scroll(cvbr_focus* f) const override { return finalize(f, CVBR_FIN_SUBMIT); }
};

const sign_ops k_sign_op;

}  // namespace

const cvbr_focus_op& sign_op = k_sign_op;
