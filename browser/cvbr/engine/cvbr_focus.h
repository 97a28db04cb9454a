// The focus of the open screen: which element has it and the operations
// that keys, characters, touches, blinks and scrolling run on it.
#pragma once

#include <cstdint>

struct cvbr_ctx;
struct rnm_focus_element;
class cvbr_focus_op;

enum cvbr_input_st : int {
  INPUT_ST_OFF = 0,      // not editing
  INPUT_ST_ON = 1,       // editing, unchanged
  INPUT_ST_CHANGED = 2,  // edited
};

struct cvbr_focus {
  cvbr_input_st st = INPUT_ST_OFF;
  cvbr_ctx* cvbr = nullptr;
  rnm_focus_element* focus = nullptr;
  const cvbr_focus_op* op = nullptr;
  // The form input is not prepared again on activation.
  int8_t dont_init_fpm = 0;
  // The value now in the focused input passed its check on this screen:
  // cleared by an edit, a reset, another element and a new screen, so that
  // OK on an untouched field checks what the field holds.
  int8_t validated = 0;
  // The text input whose edit a key left for a reset button: kept as typed
  // and unchecked while the focus rests on the button, where OK undoes it;
  // the focus moving on from the button finishes it as leaving the input
  // would have. Null otherwise.
  rnm_focus_element* held = nullptr;
};

// -32640 when it cannot be allocated.
int cvbr_focus_init(cvbr_focus** focus, cvbr_ctx* cvbr);
void cvbr_focus_free(cvbr_focus* focus);
// No element, the operations of none.
void cvbr_focus_reset(cvbr_focus* focus);
// Chooses the operations for the element's kind, takes the element and
// activates it.
int cvbr_focus_activate(cvbr_focus* focus, rnm_focus_element* element, int touch_flag);
// 0, a negative code, or 2 when a check failed (wanted state bad data).
int cvbr_focus_finalize(cvbr_focus* focus, int mode);
int cvbr_focus_change_kbrd(cvbr_focus* focus, rnm_focus_element* element);
// 0 when the key was not taken; 1 the input asks to move on; 2 bad data;
// CVBR_KEY_TAKEN when the element used the key up.
inline constexpr int CVBR_KEY_TAKEN = 3;
int cvbr_focus_key_proc(cvbr_focus* focus, int key);
int cvbr_focus_touch_proc(cvbr_focus* focus, rnm_focus_element* element);
int cvbr_char_entered(cvbr_focus* focus, int symbol_code);
int cvbr_focus_blink(cvbr_focus* focus);
int cvbr_focus_scroll(cvbr_focus* focus);
rnm_focus_element* cvbr_focus_get_rnm_focus(cvbr_focus* focus);

// Whether the on-screen keyboard widget is ready, replaced by tests (null:
// the platform's answer).
using cvbr_widget_ready_fn = int (*)();
void cvbr_focus_set_widget_ready(cvbr_widget_ready_fn fn);
