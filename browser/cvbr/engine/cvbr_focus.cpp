// The focus record; the element operations are those of an element that
// takes no input.
#include "browser/cvbr/engine/cvbr_focus.h"

#include <new>

#include "browser/cvbr/engine/cvbr_errors.h"

int cvbr_focus_init(cvbr_focus** focus, cvbr_ctx* cvbr) {
  if (focus == nullptr) return CVBR_ERR_MEMORY;
  if (*focus == nullptr) *focus = new (std::nothrow) cvbr_focus;
  if (*focus == nullptr) return CVBR_ERR_MEMORY;
  (*focus)->element = nullptr;
  (*focus)->cvbr = cvbr;
  return 0;
}

void cvbr_focus_free(cvbr_focus* focus) {
  delete focus;
}

void cvbr_focus_reset(cvbr_focus* focus) {
  if (focus != nullptr) focus->element = nullptr;
}

int cvbr_focus_activate(cvbr_focus* focus, rnm_focus_element* element, int) {
  if (focus != nullptr) focus->element = element;
  return 0;
}

int cvbr_focus_finalize(cvbr_focus*, int) {
  return 0;
}

int cvbr_focus_change_kbrd(cvbr_focus* focus, rnm_focus_element* element) {
  if (focus == nullptr || focus->element == element) return 0;
  return cvbr_focus_activate(focus, element, 0);
}

int cvbr_focus_key_proc(cvbr_focus*, int) {
  return 0;
}

int cvbr_focus_touch_proc(cvbr_focus* focus, rnm_focus_element* element) {
  return cvbr_focus_activate(focus, element, 1);
}

int cvbr_char_entered(cvbr_focus*, int) {
  return 0;
}

int cvbr_focus_blink(cvbr_focus*) {
  return 0;
}

int cvbr_focus_scroll(cvbr_focus*) {
  return 0;
}

rnm_focus_element* cvbr_focus_get_rnm_focus(cvbr_focus* focus) {
  return focus != nullptr ? focus->element : nullptr;
}
