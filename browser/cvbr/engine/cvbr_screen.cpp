// Opening, drawing and closing the current screen, its time-outs, and
// moving around in it.
#include "browser/cvbr/engine/cvbr_screen.h"

#include <algorithm>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_focus.h"
#include "browser/cvbr/engine/cvbr_messages.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/cvbr/engine/fpm.h"
#include "browser/cvbr/engine/cvbr_seams.h"
#include "browser/cvbr/engine/cvbr_sign_capture.h"
#include "browser/http/http_post.h"
#include "browser/http/http_client.h"
#include "browser/http/http_init.h"
#include "browser/rnm/rnm.h"
#include "browser/cvbr/engine/vkbrd.h"
#include "platforms/terminal/async/async_per.h"
#include "peripherals/peripheral/sys_keys.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/hmiopt/hmi_text.h"
#include "utils/common/common_globals.h"
#include "utils/logger/ulog.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/logic/compiled_logic.h"
#include "varlib/varlib.h"

namespace {

constexpr uint32_t kTicksPerSecond = 100;

int rnm_failed(int line) {
  cvbr_exception_reason(CVBR_ERR_RNM, RnmErrno(), line);
  return CVBR_ERR_RNM;
}

bool has_valref(const valref& ref) {
  return VarlibIsValrefSpecified(&ref);
}

bool has_nextsc(const rnm_cx* rnm) {
  return rnm != nullptr && has_valref(rnm->nextsc.uri);
}

void set_sys_keys(rnm_cx* rnm) {
  const uint8_t mode =
      static_cast<uint8_t>((cvbr_has_link(rnm->menu) ? 2 : 0) | (cvbr_has_link(rnm->cancel) ? 1 : 0));
  // The variant list is handed as the renderer keeps it; no list of its
  // own kind exists for the system keys yet.
  key_sys_list_set(mode, nullptr);
}

// Draws the screen again where its focus already is: a failure leaves the
// screen as it was drawn last, which is traced rather than shown as an error.
void redraw(rnm_cx* rnm) {
  if (RnmRender(rnm, RNM_RENDER, nullptr) == nullptr && RnmErrno() != 0)
    TRACE(MAIN_APP, "RnmRender: %d", RnmErrno());
}

// A built-in function that printed leaves the display as the printing left
// it (a progress bar) while it waits for the key: the pages' message says
// where the result went and what the key does. Without one, as before.
void show_printed_message() {
  auto text = cvbr_var_text(system_scope, "cvbr.msg.posts_printed");
  if (!text || text->empty()) return;
  // Plain black on white, whatever colours the last screen drew in; the
  // renderer sets its own again for the next screen. A colour that cannot
  // be set leaves the text in the screen's.
  (void)HmiTextSetForeground(COLOR_BLACK);
  (void)HmiTextSetBackground(COLOR_WHITE);
  (void)disp_mess(text->c_str());
}

void start_or_stop(timer* t, int seconds) {
  if (seconds > 0) {
    timer_on(t, static_cast<uint32_t>(seconds) * kTicksPerSecond);
  } else {
    t->timeout = 0;
    timer_off(t);
  }
}

}  // namespace

bool cvbr_has_link(const valref& ref) {
  return VarlibIsValrefSpecified(&ref) && !(ref.type == VALREF_STRING && ref.text.empty());
}

int screen_init(int skip_rnm_init, int light_init) {
  // A key counts only on the screen shown when it was pressed: keys typed
  // while the page loaded, a post or a card step ran, or after the key
  // that ended the last screen, answer none of this one's questions. A new
  // screen's first drawing drops those pressed while it was set up.
  async_discard_keys();
  if (skip_rnm_init == 0) {
    cvbr_context.screen_undrawn = 1;
    cvbr_context.rnm = cvbr_open_screen(cvbr_context.uri);
    if (cvbr_context.rnm == nullptr) return rnm_failed(__LINE__);
  }
  rnm_cx* rnm = cvbr_context.rnm;
  if (rnm == nullptr) return rnm_failed(__LINE__);
  cvbr_context.key_variants = RnmIsKeyVariants(rnm) != 0 ? 1 : 0;
  set_sys_keys(rnm);

  int timeout = 0;
  if (const int rc = screen_timeout_set(&timeout); rc != 0) return rc;
  cvbr_context.scr_wait_flag = 0;

  if (light_init == 0) {
    tml_scope* scope = rnm->pntScope != nullptr ? rnm->pntScope : system_scope;
    if (const int rc = VarlibSetvars(rnm->setvars, scope); rc < 0) {
      cvbr_exception_reason(CVBR_ERR_SETVAR, rc, __LINE__);
      return CVBR_ERR_SETVAR;
    }
    if (const int rc = VarlibStrtemplates(rnm->strtmpls, scope); rc < 0) {
      cvbr_exception_reason(CVBR_ERR_STRTEMPLATE, rc, __LINE__);
      return CVBR_ERR_STRTEMPLATE;
    }
    if (const int rc = VarlibCommit(scope); rc < 0) {
      cvbr_exception_reason(CVBR_ERR_VARLIB, rc, __LINE__);
      return CVBR_ERR_VARLIB;
    }
    set_sys_keys(rnm);
    if (!rnm->logrecs.empty()) {
      std::vector<const char*> names;
      names.reserve(rnm->logrecs.size());
      for (const logrec_ref& r : rnm->logrecs) names.push_back(r.name.c_str());
      if (const int rc = process_logrecs(names, scope); rc < 0) {
        cvbr_exception_reason(CVBR_ERR_ULOG, rc, __LINE__);
        return CVBR_ERR_ULOG;
      }
    }
  }

  if (skip_rnm_init == 0) {
    if (const int rc = RnmLoadContent(rnm); rc < 0) {
      cvbr_exception_reason(CVBR_ERR_RNM, rc, __LINE__);
      return CVBR_ERR_RNM;
    }
  }

  const bool waits = RnmReqNavMode(rnm, MESSAGE_ONLY) != 0;
  if (!waits || !has_nextsc(rnm)) timer_off(&cvbr_context.scr_timer);
  if ((waits && has_nextsc(rnm)) || timeout < 0) cvbr_context.scr_wait_flag = 1;

  if (rnm->type == DISPLAY_SCREEN || rnm->type == TFORM_SCREEN || rnm->type == SUBMIT_SCREEN) {
    if (cvbr_context.fpm == nullptr) {
      cvbr_context.fpm = FpmInit(rnm, rnm->pntScope);
      if (cvbr_context.fpm == nullptr) {
        cvbr_exception(CVBR_ERR_FPM, __LINE__);
        return CVBR_ERR_FPM;
      }
    }
  }
  if (rnm->orig_type != EMPTY_SCREEN) cvbr_err->err_screen_flag = 0;
  return cvbr_err_pending();
}

int screen_timeout_set(int* timeout) {
  rnm_cx* rnm = cvbr_context.rnm;
  const int screen_to = RnmGetTimeout(rnm);
  if (timeout != nullptr) *timeout = screen_to;
  start_or_stop(&cvbr_context.scr_timer, screen_to);

  tml_scope* scope = rnm != nullptr && rnm->pntScope != nullptr ? rnm->pntScope : system_scope;
  const valref* to_uri = nullptr;
  int32_t variant_to = 0;
  if (rnm != nullptr) {
    auto v = VarlibVariantTimeout(rnm->nextsc.variants, scope, &to_uri);
    if (!v) {
      cvbr_exception_reason(CVBR_ERR_VARLIB, v.error(), __LINE__);
      return CVBR_ERR_VARLIB;
    }
    variant_to = *v;
  }
  cvbr_context.to_uri = to_uri;
  auto exit_to = cvbr_var_int(system_scope, "cvbr.exit_timeout");
  if (!exit_to) {
    cvbr_exception_reason(CVBR_ERR_VARLIB, exit_to.error(), __LINE__);
    return CVBR_ERR_VARLIB;
  }
  int idle_to = variant_to;
  if (*exit_to != 0 && (variant_to == 0 || *exit_to < variant_to)) {
    idle_to = *exit_to;
    cvbr_context.exit_by_to = 1;
    fpm_setVariantTimeout(0);
  } else {
    cvbr_context.exit_by_to = 0;
    fpm_setVariantTimeout(variant_to);
  }
  start_or_stop(&cvbr_context.scr_idle_timer, idle_to);

  const int beep = RnmGetInactivityBeep(rnm);
  cvbr_context.inactivity_beep = beep > 0 ? 1 : 0;
  start_or_stop(&cvbr_context.inactivity_beep_timer, beep);
  return 0;
}

int screen_close() {
  // A box left while signing must not hold the display's board for the
  // next screen.
  if ((cvbr_context.per_mask & static_cast<int>(ASYNC_SIGNATURE)) != 0) cvbr_sign_capture_close();
  if (cvbr_context.fpm != nullptr) {
    FpmClose(cvbr_context.fpm);
    cvbr_context.fpm = nullptr;
  }
  if (cvbr_context.rnm != nullptr) {
    RnmClose(cvbr_context.rnm);
    cvbr_context.rnm = nullptr;
  }
  vkbrd_close();
  cvbr_focus_reset(cvbr_context.focus);
  cvbr_context.baddata_cnt = 0;
  cvbr_context.baddata_flag = 0;
  cvbr_context.scr_wait_flag = 0;
  cvbr_context.to_uri = nullptr;
  timer_off(&cvbr_context.scr_idle_timer);
  timer_off(&cvbr_context.inactivity_beep_timer);
  return 0;
}

int screen_refresh() {
  rnm_cx* rnm = cvbr_context.rnm;
  if (rnm == nullptr) return rnm_failed(__LINE__);
  rnm_focus_element* element = RnmRender(rnm, RNM_RENDER, nullptr);
  if (element == nullptr && RnmErrno() != 0) return rnm_failed(__LINE__);
  if (cvbr_context.screen_undrawn != 0) {
    async_discard_keys();
    cvbr_context.screen_undrawn = 0;
  }
  if (const int rc = cvbr_focus_change_kbrd(cvbr_context.focus, element); rc < 0) {
    cvbr_exception(rc, __LINE__);
    return rc;
  }
  switch (rnm->type) {
    case EMPTY_SCREEN:
    case DISPLAY_SCREEN:
      set_state(CVBR_ST_KEY_WAIT);
      break;
    case PRINT_SCREEN:
      set_state(CVBR_ST_NEXTSC);
      break;
    case TFORM_SCREEN:
      set_state(CVBR_ST_FORM);
      break;
    case CALLFUNC_SCREEN: {
      const cvbr::Step step = process_callfunc(rnm->customScrProps.callfunc.name);
      if (!step) return step.error();
      switch (*step) {
        case cvbr::Outcome::stay:
          set_state(CVBR_ST_KEY_WAIT);
          if (cvbr_context.rnm != nullptr) {
            redraw(cvbr_context.rnm);
            if (cvbr_context.rnm->type == PRINT_SCREEN) show_printed_message();
          }
          break;
        case cvbr::Outcome::exit:
          set_state(CVBR_ST_EXIT);
          break;
        default:
          set_state(CVBR_ST_NEXTSC);
          break;
      }
      break;
    }
    case SUBMIT_SCREEN:
      return process_submit();
    case TRANS_SCREEN:
      return process_trans();
    case CALL_SCREEN:
      return process_call();
    default:
      cvbr_exception(CVBR_ERR_SCR_TYPE, __LINE__);
      return CVBR_ERR_SCR_TYPE;
  }
  return cvbr_err_pending();
}

int screen_navigate(int dir) {
  rnm_cx* rnm = cvbr_context.rnm;
  if (rnm == nullptr) return 0;
  const bool on_form_baddata = rnm->type == TFORM_SCREEN && cvbr_context.baddata_flag;
  if (rnm->type != DISPLAY_SCREEN && !on_form_baddata) return 0;
  if (vkbrd_is_active() != 0) return vkbrd_navigate(dir);
  rnm_focus_element* element = RnmRender(rnm, dir, nullptr);
  if (element == nullptr && RnmErrno() != 0) return rnm_failed(__LINE__);
  if (const int rc = cvbr_focus_change_kbrd(cvbr_context.focus, element); rc < 0) {
    cvbr_exception(rc, __LINE__);
    return rc;
  }
  return 0;
}

int vkbrd_navigate(int dir) {
  if (dir != RNM_NEXT && dir != RNM_PREV && dir != RNM_UP && dir != RNM_DOWN) return 0;
  rnm_cx* rnm = cvbr_context.rnm;
  if (rnm == nullptr) return 0;
  RnmRenderMode(2);
  rnm_focus_element* element = RnmRender(rnm, dir, nullptr);
  RnmRenderMode(1);
  if (element == nullptr && RnmErrno() != 0) return rnm_failed(__LINE__);
  if (const int rc = cvbr_focus_change_kbrd(cvbr_context.focus, element); rc < 0) {
    cvbr_exception(rc, __LINE__);
    return rc;
  }
  redraw(rnm);
  cvbr_context.baddata_cnt = 0;
  return 0;
}
