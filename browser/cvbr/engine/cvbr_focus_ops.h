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

// A check refused what the focused element holds (`rc` 2): the element
// keeps the screen's focus, which a key or touch may have moved on already.
// `rc`, or the renderer's failure.
int cvbr_focus_refused(cvbr_focus* f, int rc);

// A text input's edit held while the focus rests on a reset button
// (`cvbr_focus::held`). Hold: the keyboard and the cursor of a changed text
// input close, its text stays as typed and shown, unchecked (1); 0 when
// nothing is typed there, or a negative code. Release: the held edit
// finished in `mode` as leaving its input finishes it, the button keeping
// the focus unless the check refused it (2, the input has the focus back).
// Resume: the held input takes the focus again with its text (a touch opens
// the keyboard on it).
int cvbr_input_hold(cvbr_focus* f);
int cvbr_input_release(cvbr_focus* f, int mode);
int cvbr_input_resume(cvbr_focus* f, int touch_flag);

// Whether the on-screen keyboard widget is ready.
int cvbr_focus_widget_ready();
