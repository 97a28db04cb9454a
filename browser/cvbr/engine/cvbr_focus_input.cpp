// The operations of text, number, date and password inputs: typed on the
// keypad, on the full virtual keyboard, or on the keyboard widget.
#include <cstring>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_focus_ops.h"
#include "browser/cvbr/engine/cvbr_keys.h"
#include "browser/cvbr/engine/cvbr_screen.h"
#include "browser/cvbr/engine/fpm.h"
#include "browser/http/http_post.h"
#include "browser/cvbr/engine/vkbrd.h"
#include "browser/rnm/rnm_focus.h"
#include "browser/rnm/rnm.h"
#include "platforms/terminal/vkbrd_placeholder.h"

namespace {

// Key codes handed to the virtual keyboard carry these flags.
constexpr int kVkbrdKey = 0x2000;
constexpr int kVkbrdChar = 0x1000;
constexpr int kBlinkCode = 0x4000;
constexpr int kInputKey00 = 0x8B;
constexpr int kKeyDoubleStop = 254;
// The keyboard widget's answer is copied through a buffer of this size.
constexpr int kWidgetTextSize = 512;
constexpr uint32_t kBlinkKeep = 0xFFFFFFFF;

int record(int code, int reason, int line) {
  cvbr_exception_reason(code, reason, line);
  return code;
}

int init_input(cvbr_focus* f) {
  if (const int rc = FpmInputInit(cvbr_context.fpm, f->focus); rc < 0)
    return record(CVBR_ERR_FPM, rc, __LINE__);
  return 0;
}

bool input_key(int key) {
  return (key >= '0' && key <= '9') || key == '.' || key == kInputKey00 || key == kKeyDoubleStop ||
         key == CVBR_KEY_CLEAR;
}

// One code into the form input, shown on the screen or in the keyboard.
int feed(cvbr_focus* f, int code, bool in_keyboard) {
  if (f->st == INPUT_ST_OFF) return 0;
  if (code != kBlinkCode) {
    f->st = INPUT_ST_CHANGED;
    f->validated = 0;
  }
  timer_on(&cvbr_context.blink_timer, kBlinkKeep);
  fpm_cx* fpm = cvbr_context.fpm;
  if (const int rc = FpmInput(fpm, code, nullptr, 1); rc < 0) {
    // Back to the variable's text; the key's failure is the one recorded
    // (FpmInputInit traces its own).
    (void)FpmInputInit(fpm, f->focus);
    return record(CVBR_ERR_FPM, rc, __LINE__);
  }
  if (in_keyboard) {
    if (const int rc = vkbrd_display_text(fpm->buf); rc < 0) return record(CVBR_ERR_VKBRD, rc, __LINE__);
    set_state(CVBR_ST_KBRD_WIDGET);
    return 0;
  }
  if (const int rc = RnmRenderInputText(cvbr_context.rnm, fpm->buf); rc < 0)
    return record(CVBR_ERR_RNM, rc, __LINE__);
  set_state(CVBR_ST_KEY_WAIT);
  return 0;
}

// A refused check: the input stays in editing, for the refusal to be
// answered and the text typed again.
int refused(cvbr_focus* f) {
  set_state(CVBR_ST_BADDATA);
  f->st = INPUT_ST_ON;
  f->validated = 0;
  return 2;
}

// The shared end of an edit: checked in submit mode, then prepared again.
int finish_input(cvbr_focus* f, int mode) {
  vkbrd_close();
  RnmUnlockInputText(cvbr_context.rnm);
  timer_off(&cvbr_context.blink_timer);
  if (f->st == INPUT_ST_CHANGED) {
    const int rc = FpmInputDone(cvbr_context.fpm, mode == CVBR_FIN_SUBMIT ? 1 : 0);
    // Ready for the next edit; the check's answer decides what follows
    // (FpmInputInit traces its own failure).
    (void)FpmInputInit(cvbr_context.fpm, f->focus);
    if (rc == FPM_ERR_BADDATA) return refused(f);
    if (rc < 0) return record(CVBR_ERR_FPM, rc, __LINE__);
    // Only a check that ran and passed vouches for the value; a reset puts
    // back the variable's, which this screen has not checked.
    f->validated = mode == CVBR_FIN_SUBMIT ? 1 : 0;
  }
  f->st = INPUT_ST_OFF;
  return 0;
}

int redraw_input() {
  fpm_cx* fpm = cvbr_context.fpm;
  if (fpm == nullptr) return 0;
  if (const int rc = RnmRenderInputText(cvbr_context.rnm, fpm->buf); rc < 0)
    return record(CVBR_ERR_RNM, rc, __LINE__);
  return 0;
}

class inp_ops final : public cvbr_focus_op {
 public:
  int activate(cvbr_focus* f, int) const override {
    if (const int rc = init_input(f); rc < 0) return rc;
    set_state(CVBR_ST_KEY_WAIT);
    f->st = INPUT_ST_ON;
    timer_on(&cvbr_context.blink_timer, kBlinkKeep);
    return 0;
  }
  int finalize(cvbr_focus* f, int mode) const override { return finish_input(f, mode); }
  int key_proc(cvbr_focus* f, int key) const override {
    if (key == CVBR_KEY_STOP) {
      if (f->st != INPUT_ST_CHANGED) return 0;
      if (const int rc = finalize(f, CVBR_FIN_RESET); rc != 0) return rc;
      if (const int rc = activate(f, 0); rc < 0) return rc;
      return redraw_input();
    }
    if (key == CVBR_KEY_ENTER) {
      if (f->st != INPUT_ST_CHANGED && cvbr_context.rnm != nullptr &&
          RnmReqNavMode(cvbr_context.rnm, AUTO_SUBMIT) != 0 && f->validated == 0) {
        // Untouched: judged by what its variable holds, which stays as it
        // is; only what is typed is stored.
        const int rc = FpmCheckInput(cvbr_context.fpm, f->focus);
        if (rc == FPM_ERR_BADDATA) return refused(f);
        if (rc < 0) return record(CVBR_ERR_FPM, rc, __LINE__);
        f->validated = 1;
      }
      if (const int rc = finalize(f, CVBR_FIN_SUBMIT); rc != 0) return rc;
      if (const int rc = redraw_input(); rc < 0) return rc;
      return 1;
    }
    if (input_key(key)) return feed(f, key, false);
    return 0;
  }
  // A touch on the input being typed on the keypad opens a keyboard on it.
  int touch_proc(cvbr_focus* f) const override {
    f->dont_init_fpm = f->st != INPUT_ST_OFF ? 1 : 0;
    const int rc = cvbr_focus_activate(f, f->focus, 1);
    f->dont_init_fpm = 0;
    return rc;
  }
  int blink(cvbr_focus* f) const override { return feed(f, kBlinkCode, false); }
};

class vkbrd_ops final : public cvbr_focus_op {
 public:
  int activate(cvbr_focus* f, int) const override {
    if (f->dont_init_fpm == 0) {
      if (const int rc = init_input(f); rc < 0) return rc;
    }
    fpm_cx* fpm = cvbr_context.fpm;
    char title[] = "";
    char empty[] = "";
    if (const int rc = vkbrd_init(title, fpm != nullptr ? fpm->buf : empty); rc < 0)
      return record(CVBR_ERR_VKBRD, rc, __LINE__);
    if (vkbrd_is_active() != 0) {
      set_state(CVBR_ST_KBRD_WIDGET);
      f->st = INPUT_ST_ON;
      timer_on(&cvbr_context.blink_timer, kBlinkKeep);
    }
    return 0;
  }
  // The keyboard closes here: from now on the keypad edits the field.
  int finalize(cvbr_focus* f, int mode) const override {
    const int rc = finish_input(f, mode);
    f->op = &inp_op;
    return rc;
  }
  int key_proc(cvbr_focus* f, int key) const override {
    if (key != CVBR_KEY_CLEAR && key != kInputKey00 && key != kKeyDoubleStop) return 0;
    return feed(f, key + kVkbrdKey, true);
  }
  int char_entered(cvbr_focus* f, int symbol_code) const override {
    return feed(f, (symbol_code & 0xFF) + kVkbrdChar, true);
  }
  int blink(cvbr_focus* f) const override { return feed(f, kBlinkCode, true); }
};

class vkbrd_widget_ops final : public cvbr_focus_op {
 public:
  int activate(cvbr_focus* f, int) const override {
    if (const int rc = init_input(f); rc < 0) return rc;
    fpm_cx* fpm = cvbr_context.fpm;
    if (fpm == nullptr) return 0;
    if (const int rc = FpmRemoveCursor(fpm); rc < 0) return record(CVBR_ERR_FPM, rc, __LINE__);
    char text[kWidgetTextSize] = {};
    if (const int rc = VKbrdRun(fpm->input_buf, text, sizeof text); rc < 0)
      return record(CVBR_ERR_VKBRD, rc, __LINE__);
    if (const int rc = FpmInput(fpm, 0, text, 0); rc < 0) return record(CVBR_ERR_FPM, rc, __LINE__);
    f->st = INPUT_ST_CHANGED;
    // The widget has closed: the keypad edits on and OK checks and submits.
    f->op = &inp_op;
    timer_on(&cvbr_context.blink_timer, kBlinkKeep);
    set_state(CVBR_ST_SCR_REFRESH);
    return 0;
  }
  int finalize(cvbr_focus* f, int mode) const override { return finish_input(f, mode); }
};

const inp_ops k_inp_op;
const vkbrd_ops k_vkbrd_op;
const vkbrd_widget_ops k_vkbrd_widget_op;

}  // namespace

const cvbr_focus_op& inp_op = k_inp_op;
const cvbr_focus_op& vkbrd_op = k_vkbrd_op;
const cvbr_focus_op& vkbrd_widget_op = k_vkbrd_widget_op;

int cvbr_input_hold(cvbr_focus* f) {
  if ((f->op != &inp_op && f->op != &vkbrd_op) || f->st != INPUT_ST_CHANGED) return 0;
  vkbrd_close();
  timer_off(&cvbr_context.blink_timer);
  f->op = &inp_op;
  // The input goes on showing what was typed, without its cursor.
  if (const int rc = FpmRemoveCursor(cvbr_context.fpm); rc < 0) return record(CVBR_ERR_FPM, rc, __LINE__);
  if (const int rc = RnmKeepInputText(cvbr_context.rnm, f->focus, cvbr_context.fpm->buf); rc < 0)
    return record(CVBR_ERR_RNM, rc, __LINE__);
  return 1;
}

int cvbr_input_release(cvbr_focus* f, int mode) {
  rnm_focus_element* const button = f->focus;
  const cvbr_focus_op* const op = f->op;
  f->focus = f->held;
  f->held = nullptr;
  f->op = &inp_op;
  f->st = INPUT_ST_CHANGED;
  RnmReleaseInputText(cvbr_context.rnm, f->focus);
  if (const int rc = inp_op.finalize(f, mode); rc != 0) return cvbr_focus_refused(f, rc);
  f->focus = button;
  f->op = op;
  f->st = INPUT_ST_OFF;
  f->validated = 0;
  return 0;
}

int cvbr_input_resume(cvbr_focus* f, int touch_flag) {
  f->focus = f->held;
  f->held = nullptr;
  f->op = &inp_op;
  f->st = INPUT_ST_CHANGED;
  RnmReleaseInputText(cvbr_context.rnm, f->focus);
  if (touch_flag != 0) return inp_op.touch_proc(f);
  set_state(CVBR_ST_KEY_WAIT);
  timer_on(&cvbr_context.blink_timer, kBlinkKeep);
  return redraw_input();
}
