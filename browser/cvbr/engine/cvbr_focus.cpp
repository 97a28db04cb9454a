// The focus record and its dispatch: every call goes to the operations of
// the focused element's kind.
#include "browser/cvbr/engine/cvbr_focus.h"

#include <new>

#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_focus_ops.h"
#include "browser/rnm/rnm_focus.h"
#include "platforms/terminal/vkbrd_placeholder.h"
#include "utils/common/module_state.h"

namespace {

cvbr_widget_ready_fn g_widget_ready = nullptr;
const zuk::StateReset reset_focus_seam{"cvbr_focus", [] { g_widget_ready = nullptr; }};

// A record whose `op` was never set still dispatches, to the operations of no element. `focus`
// itself must not be null, so the callers test it first.
const cvbr_focus_op& ops(const cvbr_focus* focus) {
  return focus->op != nullptr ? *focus->op : generic_op;
}

}  // namespace

void cvbr_focus_set_widget_ready(cvbr_widget_ready_fn fn) {
  g_widget_ready = fn;
}

// Asked anew at each choice, so a change in readiness affects the next activation and not
// operations already chosen.
int cvbr_focus_widget_ready() {
  return g_widget_ready != nullptr ? g_widget_ready() : VKbrdReady();
}

// `touch_flag` matters only for the five text-like inputs. A date input reached by key (0) gets
// inp_op; reached by touch (1) it gets vkbrd_widget_op when the widget is ready, else vkbrd_op.
const cvbr_focus_op& cvbr_focus_choose(const rnm_focus_element* element, int touch_flag) {
  if (element == nullptr) return generic_op;
  switch (element->type) {
    case RNM_ANCHOR:
      return anchor_op;
    case RNM_LIST:
      return list_op;
    case RNM_INPUT:
      break;
    default:
      return generic_op;
  }
  switch (element->focusElements.input.type) {
    case INP_TEXTAREA:
    case INP_NUMBER:
    case INP_DATE:
    case INP_TEXT:
    case INP_PASSWORD:
      if (touch_flag == 0) return inp_op;
      return cvbr_focus_widget_ready() != 0 ? vkbrd_widget_op : vkbrd_op;
    case INP_CHECKBOX:
    case INP_RADIO:
      return check_radio_op;
    case INP_SUBMIT:
    case INP_RESET:
      return button_op;
    case INP_SIGNATURE:
      return sign_op;
    default:
      return generic_op;
  }
}

// `*focus` must be null or a record from an earlier call: an existing one is reused, and every
// field, `held` included, starts afresh.
int cvbr_focus_init(cvbr_focus** focus, cvbr_ctx* cvbr) {
  if (focus == nullptr) return CVBR_ERR_MEMORY;
  if (*focus == nullptr) *focus = new (std::nothrow) cvbr_focus;
  if (*focus == nullptr) return CVBR_ERR_MEMORY;
  **focus = cvbr_focus{};
  (*focus)->cvbr = cvbr;
  (*focus)->op = &generic_op;
  return 0;
}

void cvbr_focus_free(cvbr_focus* focus) {
  delete focus;
}

// Forgets the element and any held edit without finalizing either; `st`, `cvbr` and
// `dont_init_fpm` keep their values.
void cvbr_focus_reset(cvbr_focus* focus) {
  if (focus == nullptr) return;
  focus->focus = nullptr;
  focus->held = nullptr;
  focus->op = &generic_op;
  focus->validated = 0;
}

// Does not finalize the element that had the focus. Activating the same element again keeps
// `validated`.
int cvbr_focus_activate(cvbr_focus* focus, rnm_focus_element* element, int touch_flag) {
  if (focus == nullptr) return 0;
  focus->op = &cvbr_focus_choose(element, touch_flag);
  // A check vouches for the value of the input it ran on.
  if (focus->focus != element) focus->validated = 0;
  // The element and the state are in place before activate runs, since it receives only the record
  // and the touch flag.
  focus->focus = element;
  focus->st = INPUT_ST_OFF;
  return focus->op->activate(focus, touch_flag);
}

int cvbr_focus_finalize(cvbr_focus* focus, int mode) {
  if (focus == nullptr) return 0;
  // Leaving the screen from a reset button finishes what a key left
  // unchecked there, as leaving from its input would.
  if (focus->held != nullptr) {
    // Any non-zero result, a failed check as well as an error, ends here and leaves the focused
    // element unfinalized.
    if (const int rc = cvbr_input_release(focus, mode); rc != 0) return rc;
  }
  return ops(focus).finalize(focus, mode);
}

// Moving to the element already focused does nothing, so its edit is not finished.
int cvbr_focus_change_kbrd(cvbr_focus* focus, rnm_focus_element* element) {
  if (focus == nullptr || focus->focus == element) return 0;
  return ops(focus).fc_change(focus, element, 0);
}

int cvbr_focus_key_proc(cvbr_focus* focus, int key) {
  return focus != nullptr ? ops(focus).key_proc(focus, key) : 0;
}

int cvbr_focus_touch_proc(cvbr_focus* focus, rnm_focus_element* element) {
  if (focus == nullptr) return 0;
  // A touch on another element moves the focus there first.
  if (focus->focus != element) return ops(focus).fc_change(focus, element, 1);
  // Reached only when the element already had the focus; the touch that moves it returns
  // fc_change's result instead.
  return ops(focus).touch_proc(focus);
}

int cvbr_char_entered(cvbr_focus* focus, int symbol_code) {
  return focus != nullptr ? ops(focus).char_entered(focus, symbol_code) : 0;
}

int cvbr_focus_blink(cvbr_focus* focus) {
  return focus != nullptr ? ops(focus).blink(focus) : 0;
}

int cvbr_focus_scroll(cvbr_focus* focus) {
  return focus != nullptr ? ops(focus).scroll(focus) : 0;
}

rnm_focus_element* cvbr_focus_get_rnm_focus(cvbr_focus* focus) {
  return focus != nullptr ? focus->focus : nullptr;
}
