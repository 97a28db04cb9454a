// The input widgets are not built yet: there is no input to show text in
// and no group to reset.
#include "browser/rnm/rnm_inputs.h"

int RnmRenderInputText(rnm_cx*, const char*) {
  return 0;
}

void RnmUnlockInputText(rnm_cx*) {}

int RnmResetCheckboxVar(rnm_cx*, rnm_focus_element*) {
  return 0;
}
