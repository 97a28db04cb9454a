// The render manager's calls on the focused input that the engine makes
// while text is edited, and the check-box group reset.
#pragma once

struct rnm_cx;
struct rnm_focus_element;

// Shows `text` in the focused input until RnmUnlockInputText. 0 or a code.
int RnmRenderInputText(rnm_cx* rnm, const char* text);
void RnmUnlockInputText(rnm_cx* rnm);
// Keeps in a checkbox group's variable only the values its checkboxes offer.
int RnmResetCheckboxVar(rnm_cx* rnm, rnm_focus_element* focus_elem);
