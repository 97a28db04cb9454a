// One browsing run: the loop over the states until the exit state, with
// every pass ending in the error step.
#include <algorithm>
#include <cstring>
#include <span>

#include "browser/cvbr/engine/calls.h"
#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_focus.h"
#include "browser/cvbr/engine/cvbr_internal.h"
#include "browser/cvbr/engine/cvbr_main.h"
#include "browser/cvbr/engine/cvbr_outcome.h"
#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/cvbr/engine/cvbr_timers.h"
#include "browser/http/http_post.h"
#include "browser/http/http_client.h"
#include "browser/http/http_init.h"
#include "browser/rnm/rnm.h"
#include "browser/cvbr/engine/vkbrd.h"
#include "browser/cvbr/idle_state.h"
#include "browser/services/manager/service_manager.h"
#include "network/media/net_connection.h"
#include "utils/common/common_globals.h"
#include "utils/common/url.h"
#include "utils/logger/syslog.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/logic/valref.h"

namespace {

int g_fin_mode = CVBR_FIN_SUBMIT;

void copy_link(char* dst, std::span<const char> src) {
  const std::size_t n = strnlen(src.data(), std::min(src.size(), CVBR_URI_MAX));
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

void new_screen() {
  CvbrExitIdleState();
  set_state(CVBR_ST_SCR_INIT);
  if (const int rc = cvbr_focus_finalize(cvbr_context.focus, g_fin_mode); rc != 0) {
    if (rc < 0) cvbr_exception(rc, __LINE__);
    g_fin_mode = CVBR_FIN_SUBMIT;
    return;
  }
  g_fin_mode = CVBR_FIN_SUBMIT;
  if (cvbr_context.state_wanted == CVBR_ST_BADDATA) return;
  screen_close();
  TRACE(MAIN_APP, "http_retrieve '%s'", cvbr_context.uri);
  if (cvbr_context.retrieve_uri) {
    if (const int rc = http_retrieve(cvbr_context.uri); rc != 0)
      cvbr_exception_reason(CVBR_ERR_PAGE_OPEN, rc, __LINE__);
  }
  cvbr_context.retrieve_uri = 0;
  // A screen shown with the backlight as it was is still shown.
  if (const int rc = backlight_on(); rc < 0) TRACE(MAIN_APP, "backlight_on: %d", rc);
}

// A screen's own failure (its settings, their save, its templates, log
// records or content) is the screen's: its error screen and cancel link hold
// from here whether or not its set-up failed, so the error step never shows
// the error screen of the screen before for it. A screen that could not be
// read has neither: that failure is the link's that led to it, and the
// error screen and cancel link of the screen before stay in force.
void init_screen(bool pass_through) {
  set_state(CVBR_ST_SCR_REFRESH);
  TRACE(MAIN_APP, "--- %s in process ---", cvbr_context.uri);
  const bool failed = screen_init(0, pass_through ? 1 : 0) != 0;
  rnm_cx* rnm = cvbr_context.rnm;
  if (rnm == nullptr) return;
  cvbr::error_link[0] = '\0';
  cvbr::cancel_link[0] = '\0';
  if (cvbr_has_link(rnm->errorsc.uri) || !rnm->errorsc.variants.empty()) {
    char target[CVBR_URI_MAX + 1] = {};
    if (process_nextsc(&rnm->errorsc, target) == 0) {
      char abs[CVBR_URI_MAX + 1] = {};
      if (url_follow_link(cvbr_context.uri, target, abs) == 0) cvbr_copy_uri(cvbr::error_link, abs);
    }
  }
  if (cvbr_has_link(rnm->cancel)) {
    auto text = VarlibValref(&rnm->cancel, rnm->pntScope != nullptr ? rnm->pntScope : system_scope);
    if (!text || text->size() == 0) {
      cvbr_exception_reason(CVBR_ERR_VARLIB, text ? 0 : text.error(), __LINE__);
    } else {
      char cancel[CVBR_URI_MAX + 1];
      copy_link(cancel, text->view());
      char abs[CVBR_URI_MAX + 1] = {};
      if (url_follow_link(cvbr_context.uri, cancel, abs) == 0) cvbr_copy_uri(cvbr::cancel_link, abs);
    }
  }
  // A failed set-up keeps the link that led here: an error screen whose own
  // failure would lead to itself then gives way to the built-in page
  // (error_step) instead of being shown again and again.
  if (!failed) cvbr::link[0] = '\0';
}

// The error step: nothing pending, or the page that shows the error; false
// when the run must end on the error.
bool error_step() {
  if (cvbr_err_pending() == 0) return true;
  if (cvbr_focus_finalize(cvbr_context.focus, CVBR_FIN_RESET) != 0) return false;
  screen_close();
  if (handle_error() != 0) {
    // The error was traced and posted already; only its stack misses the
    // system log.
    if (const int rc = submit_error(); rc < 0) TRACE(MAIN_APP, "submit_error: %d", rc);
    return false;
  }
  syslog_end_of_err_stack();
  const char* target = nullptr;
  if (cvbr_context.canceled_by_user && cvbr::cancel_link[0] != '\0') {
    target = cvbr::cancel_link;
  } else if (cvbr::error_link[0] != '\0' && std::strcmp(cvbr::error_link, cvbr::link) != 0) {
    target = cvbr::error_link;
    // Should the error screen fail in turn, the built-in page follows
    // instead of the same error screen again and again.
    cvbr_copy_uri(cvbr::link, cvbr::error_link);
  } else {
    target = CVBR_EMBEDDED_ERROR_URI;
    cvbr_err->err_screen_flag = 1;
    CallsCancel();
  }
  char page[CVBR_URI_MAX + 1];
  cvbr_copy_uri(page, target);
  return cvbr_follow_link(page, 0) == 0;
}

// A state's handler records its failures in cvbr_err, for the error step at
// the bottom of the pass; a code it returns without one is only traced.
void handled(const char* handler, int rc) {
  if (rc < 0 && cvbr_err_pending() == 0) TRACE(MAIN_APP, "%s: %d", handler, rc);
}

void handled(const char* handler, const cvbr::Step& step) {
  handled(handler, step.error());
}

}  // namespace

void cvbr_next_screen(bool check_form) {
  rnm_cx* rnm = cvbr_context.rnm;
  if (rnm == nullptr) {
    cvbr_exception(CVBR_ERR_RNM, __LINE__);
    return;
  }
  if (!VarlibIsValrefSpecified(&rnm->nextsc.uri) && rnm->nextsc.variants.empty()) {
    cvbr_exception(CVBR_ERR_NO_NEXTSC, __LINE__);
    return;
  }
  // However the form was submitted (OK on a field, a button by key or by
  // touch), it goes on only with every field within its limits.
  if (check_form && cvbr_form_check() != 0) return;
  if (process_nextsc(&rnm->nextsc, std::span<char>(cvbr::link, sizeof cvbr::link)) != 0) return;
  // A failure is recorded in cvbr_err, which the error step shows.
  (void)cvbr_follow_link(cvbr::link, 0);
}

void set_state(int s) {
  auto wanted = static_cast<CvbrSate>(s);
  if (cvbr_context.state == CVBR_ST_NEW_SCR_NXT && wanted == CVBR_ST_SCR_INIT) wanted = CVBR_ST_SCR_INIT_NXT;
  if (cvbr_context.state == CVBR_ST_SCR_INIT_NXT && wanted == CVBR_ST_SCR_REFRESH) wanted = CVBR_ST_NEXTSC;
  cvbr_context.state_wanted = wanted;
}

void next_state() {
  cvbr_context.state = cvbr_context.state_wanted;
}

int CvbrRun(const char* uri, char* buff_in, int in_size, char* buff_out, int out_size) {
  if (Do_Not_Restart_The_Browser == 1 || !cvbr_context.poweron_init) return 0;
  async_res result{};
  // The run ends on an error (reported already) rather than by its exit.
  bool failed = false;
  g_fin_mode = CVBR_FIN_SUBMIT;

  if (cvbr_init(uri, buff_in, in_size, buff_out, out_size) != 0) {
    // cvbr_init reported the error and shut the browser down.
    return -1;
  } else {
    timer_on(&cvbr_context.scheduler_timer, 0xFFFFFFFF);
    timer_on(&cvbr_context.cache_timer, 0xFFFFFFFF);
    cvbr::link[0] = cvbr::error_link[0] = cvbr::cancel_link[0] = '\0';
    cvbr_context.buff_out = buff_out;
    cvbr_context.out_size = out_size;
    cvbr_context.ret_size = 0;
    cvbr_context.serv_ifc[0] = '\0';
    if (buff_in != nullptr && in_size != 0) {
      char next_uri[CVBR_URI_MAX + 1] = {};
      const int rc = ServiceInterfaceRun(buff_in, in_size, next_uri, cvbr_context.serv_ifc);
      if (rc < 0) {
        cvbr_exception_reason(CVBR_ERR_SERVICE, rc, __LINE__);
      } else if (change_service(0) == 0) {
        handled("cvbr_follow_link", cvbr_follow_link(next_uri, 1));
      }
      cvbr_context.direct_service = 1;
    }
    if (!error_step()) failed = true;
    next_state();
  }

  while (!failed && cvbr_context.state != CVBR_ST_EXIT) {
    switch (cvbr_context.state) {
      case CVBR_ST_IDLE:
        CvbrEnterIdleState();
        set_state(CVBR_ST_KEY_WAIT);
        break;
      case CVBR_ST_NEW_SCREEN:
      case CVBR_ST_NEW_SCR_NXT:
        new_screen();
        break;
      case CVBR_ST_SCR_INIT:
      case CVBR_ST_SCR_INIT_NXT:
        init_screen(cvbr_context.state == CVBR_ST_SCR_INIT_NXT);
        break;
      case CVBR_ST_SCR_REFRESH:
        set_state(CVBR_ST_KEY_WAIT);
        handled("screen_refresh", screen_refresh());
        break;
      case CVBR_ST_KEY_WAIT:
        if (vkbrd_is_active() != 0) {
          set_state(CVBR_ST_KBRD_WIDGET);
        } else {
          set_state(CVBR_ST_KEY_PROC);
          handled("wait_peripheral", wait_peripheral(&result));
        }
        break;
      case CVBR_ST_KBRD_WIDGET:
        if (vkbrd_is_active() == 0) {
          set_state(CVBR_ST_KEY_WAIT);
        } else {
          set_state(CVBR_ST_KEY_PROC);
          handled("keyboard_widget", keyboard_widget(&result));
        }
        break;
      case CVBR_ST_KEY_PROC: {
        set_state(CVBR_ST_KEY_WAIT);
        const cvbr::Step step = handle_per_res(&result);
        handled("handle_per_res", step);
        if (step && *step == cvbr::Outcome::exit) set_state(CVBR_ST_EXIT);
        // A screen left through its time-out link does not submit its inputs.
        g_fin_mode = step && *step == cvbr::Outcome::reset ? CVBR_FIN_RESET : CVBR_FIN_SUBMIT;
        break;
      }
      case CVBR_ST_FORM: {
        const cvbr::Step step = process_tform();
        handled("process_tform", step);
        if (step && *step == cvbr::Outcome::exit) set_state(CVBR_ST_EXIT);
        break;
      }
      case CVBR_ST_BADDATA:
        set_state(CVBR_ST_KEY_WAIT);
        handled("process_baddata", process_baddata());
        break;
      case CVBR_ST_NEXTSC:
        cvbr_next_screen(true);
        break;
      default:
        break;
    }

    // Bottom of every pass.
    net_conn_periodical_update();
    if (int rc = 0; check_cache_is_modified(&rc) != 0) return rc;

    if (!error_step()) {
      failed = true;
      break;
    }
    next_state();
  }

  cvbr_exit();
  // Outcomes stay inside the run: its answer is the reply's size, or -1.
  if (failed || cvbr_err_pending() != 0) {
    cvbr_err->err_code = 0;
    return -1;
  }
  return cvbr_context.ret_size;
}
