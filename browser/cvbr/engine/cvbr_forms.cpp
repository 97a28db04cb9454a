// Terminal forms and bad-data screens.
#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_focus.h"
#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/cvbr/engine/cvbr_seams.h"
#include "browser/cvbr/engine/cvbr_timers.h"
#include "browser/cvbr/engine/fpm.h"
#include "browser/http/http_post.h"
#include "browser/http/http_client.h"
#include "browser/http/http_init.h"
#include "browser/rnm/rnm.h"
#include "peripherals/peripheral/peripheral.h"
#include "peripherals/peripheral/sys_keys.h"
#include "utils/common/common_globals.h"
#include "utils/common/errors.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/logic/compiled_logic.h"
#include "varlib/varlib.h"

namespace {

// The bad-data definition that applies: the focused input's, else the
// screen's.
const zuk::rnm::CBaddata* current_baddata() {
  rnm_focus_element* focus = cvbr_focus_get_rnm_focus(cvbr_context.focus);
  if (focus != nullptr && focus->type == RNM_INPUT && focus->focusElements.input.baddata != nullptr)
    return focus->focusElements.input.baddata;
  return cvbr_context.rnm != nullptr ? cvbr_context.rnm->customScrProps.form.baddata.get() : nullptr;
}

}  // namespace

// Runs one step of the terminal form through the tform seam and turns its answer into the engine's
// next step. Failures are recorded before they are returned; an answer that asks for nothing
// returns with the state as it was.
cvbr::Step process_tform() {
  // Always 0: it only asks the channels of the mask to stop waiting.
  (void)peripheral_cancel(static_cast<uint32_t>(cvbr_context.per_mask));
  rnm_cx* rnm = cvbr_context.rnm;
  const int rc = cvbr_seams().tform(cvbr_context.fpm);
  TRACE(MAIN_APP, "FpmProcess = %d", rc);
  if (rc == FPM_ERR_BADDATA) {
    // A refusal can go to CVBR_ST_BADDATA only if the screen has a definition for it; otherwise it
    // is recorded with rc as the reason and returned as an error.
    if (rnm != nullptr && rnm->customScrProps.form.baddata != nullptr) {
      set_state(CVBR_ST_BADDATA);
      cvbr_write_err_codes(cvbr_error_code, rc);
      return cvbr::Outcome::proceed;
    }
    cvbr_exception_reason(CVBR_ERR_NO_BADDATA, rc, __LINE__);
    return zuk::Error{CVBR_ERR_NO_BADDATA};
  }
  // Like the refusal above, this code is told apart before the general negative test, so it is not
  // recorded as CVBR_ERR_FPM.
  if (rc == FPM_ERR_EXIT) return cvbr::Outcome::exit;
  if (rc < 0) {
    cvbr_exception_reason(CVBR_ERR_FPM, rc, __LINE__);
    return zuk::Error{CVBR_ERR_FPM};
  }
  switch (rc) {
    case FPM_TFORM_AGAIN:
      return cvbr::Outcome::proceed;
    case FPM_TFORM_KEY: {
      const int key = key_sys_get();
      if (rnm == nullptr) return cvbr::Outcome::proceed;
      // Without its link MENU or STOP is an unused key: the form waits on.
      if (key == CVBR_KEY_MENU)
        return cvbr::step_of(cvbr_has_link(rnm->menu) ? cvbr_follow_link("menu", 0) : 0);
      if (key == CVBR_KEY_STOP)
        return cvbr::step_of(cvbr_has_link(rnm->cancel) ? cvbr_follow_link("cancel", 0) : 0);
      // MENU and STOP have returned by now, with or without a link, so a variant bound to either
      // key is not looked up here.
      const valref* target = VarlibVariantByKey(rnm->nextsc.variants, key);
      return cvbr::step_of(target != nullptr ? follow_valref_link(target) : 0);
    }
    case FPM_TFORM_TIMEOUT: {
      // Only the link counts here: without one (the time-out that ends the
      // run, or none expired) the screen's time-out link is followed.
      const valref* to_link = nullptr;
      if (const cvbr::Step timers = check_timers(&to_link); !timers) return timers;
      return cvbr::step_of(follow_valref_link(to_link != nullptr ? to_link : cvbr_context.to_uri));
    }
    case FPM_TFORM_VARIANT_TIMEOUT: {
      if (rnm == nullptr) return cvbr::Outcome::proceed;
      const valref* to_link = nullptr;
      auto v = VarlibVariantTimeout(rnm->nextsc.variants,
                                    rnm->pntScope != nullptr ? rnm->pntScope : system_scope, &to_link);
      if (!v) {
        cvbr_exception_reason(CVBR_ERR_VARLIB, v.error(), __LINE__);
        return zuk::Error{CVBR_ERR_VARLIB};
      }
      // If no link was handed back, to_link is still null and follow_valref_link returns 0 without
      // touching the state.
      return cvbr::step_of(follow_valref_link(to_link));
    }
    default:
      set_state(CVBR_ST_NEXTSC);
      return cvbr::Outcome::proceed;
  }
}

// Shows the refusal, or just asks for a refresh when neither the focused input nor the screen
// defines one; the flags are then left alone.
int process_baddata() {
  const zuk::rnm::CBaddata* baddata = current_baddata();
  if (baddata == nullptr) {
    set_state(CVBR_ST_SCR_REFRESH);
    return 0;
  }
  cvbr_context.scr_wait_flag = 1;
  // While this is 1, the shared fc_change keeps baddata_cnt; at 0 it sets the count back to zero.
  cvbr_context.baddata_flag = 1;
  rnm_focus_element* focus = cvbr_focus_get_rnm_focus(cvbr_context.focus);
  if (const int rc = RnmRenderBaddata(cvbr_context.rnm, focus); rc < 0) {
    cvbr_exception_reason(CVBR_ERR_RNM, rc, __LINE__);
    return CVBR_ERR_RNM;
  }
  // The refusal is read before it is answered: a key typed after the one
  // that was refused does not dismiss it unseen.
  async_discard_keys();
  // An empty refusal leaves nothing to read or answer, so it is ended at once, and stop_baddata
  // still counts the attempt.
  if (RnmIsEmpty(cvbr_context.rnm) != 0) {
    cvbr_context.baddata_flag = 0;
    return stop_baddata();
  }
  int timeout = 0;
  return screen_timeout_set(&timeout);
}

// Ends a refusal: back to the refused element, or on to the definition's next address once the
// attempts are used up. The waiting state is set first because following a link or activating the
// element may replace it, and the definition is picked before RnmStopBaddata runs, since the pick
// depends on the focus.
int stop_baddata() {
  rnm_cx* rnm = cvbr_context.rnm;
  const zuk::rnm::CBaddata* baddata = current_baddata();
  set_state(rnm != nullptr && rnm->type == TFORM_SCREEN ? CVBR_ST_FORM : CVBR_ST_KEY_WAIT);
  rnm_focus_element* element = RnmStopBaddata(rnm);
  if (element == nullptr && RnmErrno() != 0) {
    cvbr_exception_reason(CVBR_ERR_RNM, RnmErrno(), __LINE__);
    return CVBR_ERR_RNM;
  }
  const int max_attempts = RnmGetMaxAattempts(baddata);
  const valref* next = RnmGetBaddataNext(baddata);
  if (max_attempts > 0 && next != nullptr && VarlibIsValrefSpecified(next)) {
    // Attempts are counted only when there is both a limit and an address to go to. With a limit
    // of 3, the first two refusals bring the count to 1 and 2 and return to the element; the third
    // reaches 3, clears the count and follows the address.
    if (++cvbr_context.baddata_cnt >= max_attempts) {
      cvbr_context.baddata_cnt = 0;
      return follow_valref_link(next);
    }
  }
  if (const int rc = cvbr_focus_change_kbrd(cvbr_context.focus, element); rc < 0) {
    cvbr_exception(rc, __LINE__);
    return rc;
  }
  return cvbr_err_pending();
}
