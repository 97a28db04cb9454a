// The focus of the open screen: which element has it and the operations
// that keys, characters and touches run on it.
#pragma once

struct cvbr_ctx;
struct rnm_focus_element;

struct cvbr_focus {
  rnm_focus_element* element = nullptr;
  cvbr_ctx* cvbr = nullptr;
};

// -32640 when it cannot be allocated.
int cvbr_focus_init(cvbr_focus** focus, cvbr_ctx* cvbr);
void cvbr_focus_free(cvbr_focus* focus);
void cvbr_focus_reset(cvbr_focus* focus);
int cvbr_focus_activate(cvbr_focus* focus, rnm_focus_element* element, int touch_flag);
// 0, a negative code, or a wanted state already set (bad data).
int cvbr_focus_finalize(cvbr_focus* focus, int mode);
int cvbr_focus_change_kbrd(cvbr_focus* focus, rnm_focus_element* element);
// 0 when the key was not taken; 1 the input asks to move on; 2 bad data.
int cvbr_focus_key_proc(cvbr_focus* focus, int key);
int cvbr_focus_touch_proc(cvbr_focus* focus, rnm_focus_element* element);
int cvbr_char_entered(cvbr_focus* focus, int symbol_code);
int cvbr_focus_blink(cvbr_focus* focus);
int cvbr_focus_scroll(cvbr_focus* focus);
rnm_focus_element* cvbr_focus_get_rnm_focus(cvbr_focus* focus);
