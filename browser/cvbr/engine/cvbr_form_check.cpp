// The check of a form that goes on to its next screen: every input it lets
// the user edit, whatever happened to it on the screen (typed, left
// untouched, focused or not), against its own limits.
#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_focus.h"
#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/cvbr/engine/fpm.h"
#include "browser/rnm/rnm.h"

namespace {

// The refused input takes the focus, ready to be typed again once its
// refusal is answered.
int refuse(rnm_focus_element* input) {
  rnm_focus_element* focus = RnmRenderFocusOn(cvbr_context.rnm, input);
  if (focus == nullptr) {
    cvbr_exception_reason(CVBR_ERR_RNM, RnmErrno(), __LINE__);
    return CVBR_ERR_RNM;
  }
  cvbr_focus* f = cvbr_context.focus;
  const int rc = cvbr_focus_get_rnm_focus(f) == focus ? cvbr_focus_activate(f, focus, 0)
                                                      : cvbr_focus_change_kbrd(f, focus);
  if (rc < 0) {
    cvbr_exception(rc, __LINE__);
    return rc;
  }
  set_state(CVBR_ST_BADDATA);
  return 2;
}

}  // namespace

int cvbr_form_check() {
  rnm_cx* rnm = cvbr_context.rnm;
  fpm_cx* fpm = cvbr_context.fpm;
  if (rnm == nullptr || fpm == nullptr) return 0;
  for (rnm_focus_element* input : RnmInputs(rnm)) {
    const int rc = FpmCheckInput(fpm, input);
    if (rc == FPM_ERR_BADDATA) return refuse(input);
    if (rc < 0) {
      cvbr_exception_reason(CVBR_ERR_FPM, rc, __LINE__);
      return CVBR_ERR_FPM;
    }
  }
  return 0;
}
