// Peripheral results: the wait, the virtual keyboard's turn, and a handler
// for each kind of input: keys, characters, touches, the finished signature,
// and time-outs with any other device's result.
#include <algorithm>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_focus.h"
#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/cvbr/engine/cvbr_timers.h"
#include "browser/http/http_post.h"
#include "browser/http/http_client.h"
#include "browser/http/http_init.h"
#include "browser/rnm/rnm.h"
#include "browser/cvbr/engine/vkbrd.h"
#include "browser/cvbr/idle_state.h"
#include "peripherals/audio/audio.h"
#include "peripherals/peripheral/peripheral.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
#include "platforms/terminal/terminfo/terminal_caps.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/logic/compiled_logic.h"
#include "varlib/varlib.h"

namespace {

bool screen_has_nextsc() {
  return cvbr_context.rnm != nullptr && VarlibIsValrefSpecified(&cvbr_context.rnm->nextsc.uri);
}

// Menu or cancel: the scope is undone first when the screen asks for it,
// the focus reset, and the link followed. A screen without the link (the
// compiler writes an empty one for a page without defaults) leaves the key
// unused: the screen stays as it is.
int system_link(const char* which, const valref& ref) {
  rnm_cx* rnm = cvbr_context.rnm;
  if (!cvbr_has_link(ref)) return 0;
  if (RnmReqNavMode(rnm, WITH_INPUTS) != 0 && rnm->pntScope != nullptr) {
    if (const int rc = VarlibUndo(rnm->pntScope); rc < 0) {
      cvbr_exception_reason(CVBR_ERR_VARLIB, rc, __LINE__);
      return CVBR_ERR_VARLIB;
    }
  }
  if (const int rc = cvbr_focus_finalize(cvbr_context.focus, CVBR_FIN_RESET); rc < 0) {
    cvbr_exception(rc, __LINE__);
    return rc;
  }
  return cvbr_follow_link(which, 0);
}

// A key: the key variant bound to it is followed (and nothing else done),
// else the key is processed.
cvbr::Step on_key(const async_res& res, bool& variant_followed) {
  CvbrExitIdleState();
  rnm_cx* rnm = cvbr_context.rnm;
  const valref* target = nullptr;
  if (cvbr_context.key_variants && rnm != nullptr)
    target = VarlibVariantByKey(rnm->nextsc.variants, res.data.key_codes[1]);
  variant_followed = target != nullptr;
  return cvbr::step_of(target != nullptr ? follow_valref_link(target) : process_key(res.data.key_codes[0]));
}

// A character, for the focused element.
cvbr::Step on_char(const async_res& res) {
  CvbrExitIdleState();
  if (const int rc = cvbr_char_entered(cvbr_context.focus, res.data.chr); rc < 0) {
    cvbr_exception(rc, __LINE__);
    return zuk::Error{rc};
  }
  return cvbr::Outcome::proceed;
}

// A touch: the element under it takes it, or an arrow scrolls.
cvbr::Step on_touch(const async_res& res) {
  CvbrExitIdleState();
  return cvbr::step_of(process_touch(&res));
}

// The signature pad's result: the finished signature is submitted.
cvbr::Step on_sign_done() {
  CvbrExitIdleState();
  if (const int rc = cvbr_focus_finalize(cvbr_context.focus, CVBR_FIN_SUBMIT); rc < 0) {
    cvbr_exception(rc, __LINE__);
    return zuk::Error{rc};
  }
  return cvbr::Outcome::proceed;
}

// A time-out or any other device's result: the timers are checked; the
// screen's idle time-out leaves it through its link.
cvbr::Step on_timers() {
  const valref* to_link = nullptr;
  const cvbr::Step timers = check_timers(&to_link);
  if (!timers || *timers != cvbr::Outcome::reset) return timers;
  if (const int rc = follow_valref_link(to_link); rc < 0) return zuk::Error{rc};
  return cvbr::Outcome::reset;
}

// A display screen with nothing to show waits for nothing: when the input
// led nowhere, the run goes on to its next screen.
int leave_empty_screen() {
  const rnm_cx* rnm = cvbr_context.rnm;
  if (cvbr_context.state != CVBR_ST_KEY_PROC || rnm == nullptr || rnm->type != DISPLAY_SCREEN ||
      cvbr_context.state_wanted != CVBR_ST_KEY_WAIT)
    return 0;
  if (!screen_has_nextsc()) {
    cvbr_exception(CVBR_ERR_NO_NEXTSC, __LINE__);
    return CVBR_ERR_NO_NEXTSC;
  }
  set_state(CVBR_ST_NEXTSC);
  return 0;
}

}  // namespace

int wait_peripheral(async_res* res) {
  if (cvbr_context.scr_wait_flag && RnmGetTimeout(cvbr_context.rnm) < 0) {
    res->type = ASYNC_RES_TIMEOUT;
    return 0;
  }
  if (const int rc = peripheral_wait(static_cast<uint32_t>(cvbr_context.per_mask), CVBR_WAIT_NO_LIMIT, res);
      rc < 0) {
    cvbr_exception_reason(CVBR_ERR_PERIPH_INQUIRY, rc, __LINE__);
    return CVBR_ERR_PERIPH_INQUIRY;
  }
  return 0;
}

int keyboard_widget(async_res* res) {
  const int r = vkbrd_run();
  if (r < 0) {
    cvbr_exception_reason(CVBR_ERR_VKBRD, r, __LINE__);
    return CVBR_ERR_VKBRD;
  }
  if ((r & VKBRD_RES_TIMEOUT) != 0) {
    res->type = ASYNC_RES_TIMEOUT;
    return 0;
  }
  reset_idle_timer();
  CvbrExitIdleState();
  if ((r & VKBRD_RES_CHAR) != 0) {
    res->type = ASYNC_RES_CHAR;
    res->data.chr = static_cast<uint8_t>(r & 0xFF);
    return 0;
  }
  res->type = ASYNC_RES_KEY;
  res->data.key_codes[0] = static_cast<uint8_t>(r & 0xFF);
  res->data.key_codes[1] = static_cast<uint8_t>(r & 0xFF);
  const int key = r & 0xFF;
  if (key == CVBR_KEY_ENTER || key == CVBR_KEY_STOP) {
    const int rc =
        cvbr_focus_finalize(cvbr_context.focus, key == CVBR_KEY_ENTER ? CVBR_FIN_SUBMIT : CVBR_FIN_RESET);
    if (rc < 0) {
      cvbr_exception(rc, __LINE__);
      return rc;
    }
    if (rc == 0) {
      // The keyboard is closed: the field is the keypad's again, ready for
      // its digits, C and OK, as before the keyboard opened.
      cvbr_focus* focus = cvbr_context.focus;
      if (const int arc = cvbr_focus_activate(focus, cvbr_focus_get_rnm_focus(focus), 0); arc < 0) {
        cvbr_exception(arc, __LINE__);
        return arc;
      }
      set_state(CVBR_ST_SCR_REFRESH);
    }
  }
  return 0;
}

cvbr::Step handle_per_res(async_res* res) {
  const bool empty = cvbr_context.rnm != nullptr && RnmIsEmpty(cvbr_context.rnm) != 0;
  // Only keys count on a screen with nothing to show.
  const bool handled = !empty || res->type == ASYNC_RES_KEY;
  bool variant_followed = false;
  if (handled) {
    cvbr::Step done = cvbr::Outcome::proceed;
    switch (res->type) {
      case ASYNC_RES_KEY:
        done = on_key(*res, variant_followed);
        break;
      case ASYNC_RES_CHAR:
        done = on_char(*res);
        break;
      case ASYNC_RES_TOUCH:
        done = on_touch(*res);
        break;
      case ASYNC_RES_SIGN_DONE:
        done = on_sign_done();
        break;
      default:
        done = on_timers();
        break;
    }
    if (!done || *done != cvbr::Outcome::proceed) return done;
  }
  if (empty && !variant_followed) {
    if (const int rc = leave_empty_screen(); rc < 0) return zuk::Error{rc};
  }
  if (handled &&
      (res->type == ASYNC_RES_KEY || res->type == ASYNC_RES_CHAR || res->type == ASYNC_RES_TOUCH)) {
    if (const int rc = backlight_on(); rc < 0) return zuk::Error{rc};
    sound_key(res->type == ASYNC_RES_KEY ? res->data.key_codes[0] : 0);
  }
  return cvbr::step_of(cvbr_err_pending());
}

int process_key(int key) {
  if (key == 0) return 0;
  reset_idle_timer();
  rnm_cx* rnm = cvbr_context.rnm;

  if (cvbr_context.scr_wait_flag) {
    timer_off(&cvbr_context.scr_timer);
    if (key != CVBR_KEY_DOWN && key != CVBR_KEY_UP && key != CVBR_KEY_MENU && key != CVBR_KEY_STOP &&
        screen_has_nextsc()) {
      cvbr_context.scr_wait_flag = 0;
      if (cvbr_context.baddata_flag) {
        cvbr_context.baddata_flag = 0;
        return stop_baddata();
      }
      set_state(CVBR_ST_NEXTSC);
      return cvbr_err_pending();
    }
  }

  const int taken = cvbr_focus_key_proc(cvbr_context.focus, key);
  if (taken < 0) {
    cvbr_exception(taken, __LINE__);
    return taken;
  }
  if (taken == 1) {
    set_state(RnmReqNavMode(rnm, AUTO_SUBMIT) != 0 ? CVBR_ST_NEXTSC : CVBR_ST_KBRD_WIDGET);
    return cvbr_err_pending();
  }
  if (taken == 2) {
    set_state(CVBR_ST_BADDATA);
    return cvbr_err_pending();
  }
  if (taken == CVBR_KEY_TAKEN) return cvbr_err_pending();

  switch (key) {
    case CVBR_KEY_DOWN:
      return screen_navigate(RNM_DOWN);
    case CVBR_KEY_UP:
      return screen_navigate(RNM_UP);
    case CVBR_KEY_LEFT:
      return screen_navigate(RNM_PREV);
    case CVBR_KEY_RIGHT:
      return screen_navigate(RNM_NEXT);
    case CVBR_KEY_MENU:
      return rnm != nullptr ? system_link("menu", rnm->menu) : 0;
    case CVBR_KEY_STOP:
      return rnm != nullptr ? system_link("cancel", rnm->cancel) : 0;
    case CVBR_KEY_FEED:
      // Four empty text lines, so that the paper visibly moves. No paper only
      // leaves it where it is: traced, the screen goes on.
      if (terminal_has_printer() != 0) {
        if (const int rc = HmiPrinterTextFeed(4); rc < 0) TRACE(MAIN_APP, "HmiPrinterTextFeed: %d", rc);
      }
      set_state(CVBR_ST_KEY_WAIT);
      return 0;
    case CVBR_KEY_ENTER:
      if (!cvbr_context.baddata_flag && (rnm == nullptr || rnm->type != TFORM_SCREEN) &&
          cvbr_context.state != CVBR_ST_BADDATA)
        cvbr_context.baddata_cnt = 0;
      return 0;
    default:
      return 0;
  }
}

int process_touch(const async_res* res) {
  rnm_cx* rnm = cvbr_context.rnm;
  if (rnm == nullptr) return 0;
  rnm_focus_element* element = RnmProcessTouch(rnm, res->data.coord.x, res->data.coord.y);
  if (element == nullptr) {
    if (RnmErrno() != 0) {
      cvbr_exception_reason(CVBR_ERR_RNM, RnmErrno(), __LINE__);
      return CVBR_ERR_RNM;
    }
    return process_key(CVBR_KEY_TIMEOUT);
  }
  int rc = 0;
  if (element->type == RNM_SCRL) {
    if (element->enabled == 0) return 0;
    rc = cvbr_focus_scroll(cvbr_context.focus);
    if (rc >= 0) {
      const bool up = element->focusElements.scrl == SCRL_UP || element->focusElements.scrl == SCRL_LIST_UP;
      // Two touches in a row on the same arrow page.
      const int cmd = is_dblclick(0x100 + element->focusElements.scrl) != 0 ? (up ? RNM_PG_UP : RNM_PG_DN)
                                                              : (up ? RNM_LK_UP : RNM_LK_DN);
      if (RnmRender(rnm, cmd, nullptr) == nullptr && RnmErrno() != 0) {
        cvbr_exception_reason(CVBR_ERR_RNM, RnmErrno(), __LINE__);
        return CVBR_ERR_RNM;
      }
    }
  } else {
    rc = cvbr_focus_touch_proc(cvbr_context.focus, element);
  }
  if (rc < 0) {
    cvbr_exception(rc, __LINE__);
    return rc;
  }
  return cvbr_err_pending();
}

void sound_key(int key) {
  switch (key) {
    case CVBR_KEY_CLEAR:
      audio_sound(CANCEL_KEY);
      break;
    case CVBR_KEY_FEED:
      audio_sound(PAPER_FEED_KEY);
      break;
    case CVBR_KEY_ENTER:
      audio_sound(ENTER_KEY);
      break;
    default:
      audio_sound(ANY_KEY);
      break;
  }
}
