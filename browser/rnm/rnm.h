// The renderer as the engine sees it: open the compiled screen of an
// address, build its objects, draw it and move the focus on keys and
// touches, show the edited text of an input and bad-data screens, answer
// questions about the screen, and close it. One context is open at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_focus.h"
#include "browser/rnm/rnm_global.h"

// Commands of RnmRender.
enum rnm_navigation : int {
  RNM_RENDER = 0,
  RNM_DOWN = 1,
  RNM_UP = 2,
  RNM_PG_DN = 3,
  RNM_PG_UP = 4,
  RNM_LK_DN = 5,
  RNM_LK_UP = 6,
  RNM_NEXT = 7,
  RNM_PREV = 8,
  RNM_ENTER = 9,
  RNM_NUMKEY = 10,
  RNM_CLEAR = 11,
  RNM_SUBMIT = 12,
  RNM_CANCEL = 13,
};

enum navigation_mode : int {
  MESSAGE_ONLY = 0,
  WITH_INPUTS = 1,
  AUTO_SUBMIT = 2,
};

// Opens the screen `URI`. Null on failure (RnmErrno), with no context open.
rnm_cx* RnmInit(const char* URI);
// Builds the screen's objects. 0 or a negative code.
int RnmLoadContent(rnm_cx* rnm);
// Draws or moves on `command`; the focused element, or null (RnmErrno tells
// a failure from nothing to focus).
rnm_focus_element* RnmRender(rnm_cx* rnm, int command, rnm_focus_element* obj_id);
rnm_focus_element* RnmProcessTouch(rnm_cx* rnm, int16_t x, int16_t y);
// Moves the focus to `target`, an element of the screen, through the focus
// order as the focus keys walk it (scrolling it into the window), and draws
// the screen: the focused element, `target` unless the walk never met it, or
// null (RnmErrno tells a failure).
rnm_focus_element* RnmRenderFocusOn(rnm_cx* rnm, rnm_focus_element* target);
// Shows `text` in the focused input until RnmUnlockInputText. 0 or a code.
int RnmRenderInputText(rnm_cx* rnm, const char* text);
void RnmUnlockInputText(rnm_cx* rnm);
// Shows `text` in the text input `input`, focused or not, on every drawing
// instead of its variable's value, until RnmReleaseInputText or until the
// input's text is handed over again: an edit the engine keeps unstored.
// Nothing is drawn here. 0 or a code.
int RnmKeepInputText(rnm_cx* rnm, rnm_focus_element* input, const char* text);
void RnmReleaseInputText(rnm_cx* rnm, rnm_focus_element* input);
// Shows the form's (no element) or the input's bad-data screen. 0 or a code.
int RnmRenderBaddata(rnm_cx* rnm, rnm_focus_element* pntElement);
rnm_focus_element* RnmStopBaddata(rnm_cx* rnm);
int RnmGetMaxAattempts(const zuk::rnm::CBaddata* baddata);
const valref* RnmGetBaddataNext(const zuk::rnm::CBaddata* baddata);
int RnmGetTimeout(rnm_cx* rnm);
int RnmGetInactivityBeep(rnm_cx* rnm);
int RnmIsEmpty(rnm_cx* rnm);
int RnmIsPindata(rnm_cx* rnm);
int RnmIsKeyVariants(rnm_cx* rnm);
// The open screen's inputs, in the order of the page.
std::vector<rnm_focus_element*> RnmInputs(rnm_cx* rnm);
int RnmReqNavMode(rnm_cx* rnm, int mode);
// Bit value 2: rendering off; else bit value 1: on.
void RnmRenderMode(int mode);
// Keeps in a checkbox group's variable only the values its checkboxes offer.
int RnmResetCheckboxVar(rnm_cx* rnm, rnm_focus_element* focus_elem);
// Copies the callbacks over the installed ones; each opening installs the
// page cache's again.
void RnmGetResCB(const get_rnm_res_cb* getres_cb);
// Closes the screen and frees the context. Always 0.
int RnmClose(rnm_cx* rnm);
// The renderer's file clean-up after an update: it keeps no files, so
// there is nothing to clean. Always 0.
int RnmCleanFiles();

// Opening and closing a screen in a context, shared with the offline-post
// pool's screen. 0 or a negative code.
int rnm_open_screen(rnm_cx* rnm, const char* uri, int replace, int print);
void rnm_close_screen(rnm_cx* rnm, int replace);
