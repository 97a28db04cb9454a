// The operations of each kind of focused element: stateless strategies,
// one object per kind, over the focus record.
#pragma once

#include "browser/cvbr/engine/cvbr_focus.h"

class cvbr_focus_op {
 public:
  virtual ~cvbr_focus_op() = default;
  // With the touch flag the element is touched at once.
  virtual int activate(cvbr_focus* f, int touch_flag) const;
  virtual int finalize(cvbr_focus* f, int mode) const;
  // Leaves the element (a submit-mode finalisation) for `element`.
  virtual int fc_change(cvbr_focus* f, rnm_focus_element* element, int touch_flag) const;
  virtual int key_proc(cvbr_focus* f, int key) const;
  virtual int touch_proc(cvbr_focus* f) const;
  virtual int char_entered(cvbr_focus* f, int symbol_code) const;
  virtual int blink(cvbr_focus* f) const;
  virtual int scroll(cvbr_focus* f) const;
};

// The nine kinds.
extern const cvbr_focus_op& generic_op;
extern const cvbr_focus_op& anchor_op;
extern const cvbr_focus_op& button_op;
extern const cvbr_focus_op& inp_op;
extern const cvbr_focus_op& vkbrd_op;
extern const cvbr_focus_op& vkbrd_widget_op;
extern const cvbr_focus_op& sign_op;
extern const cvbr_focus_op& list_op;
extern const cvbr_focus_op& check_radio_op;

// The operations an element takes: by its kind and, for inputs, its type
// and whether it was touched.
const cvbr_focus_op& cvbr_focus_choose(const rnm_focus_element* element, int touch_flag);

// Whether the on-screen keyboard widget is ready.
int cvbr_focus_widget_ready();
