// What the engine asks about the open screen.
#include "browser/rnm/rnm.h"

#include "browser/rnm/CInpBase.h"

using namespace zuk::rnm;

int RnmGetMaxAattempts(const CBaddata* baddata) {
  return baddata != nullptr ? baddata->max_attempts : 0;
}

const valref* RnmGetBaddataNext(const CBaddata* baddata) {
  return baddata != nullptr ? &baddata->next : nullptr;
}

namespace {

// Evaluates a field of the active screen, which during bad-data handling is the bad-data screen.
// No screen and a value that cannot be resolved both give 0, the same as a real zero.
int screen_int(rnm_cx* rnm, const valref CScreen::*field) {
  if (rnm == nullptr || rnm->data == nullptr) return 0;
  const auto value = VarlibValrefInt(&(rnm->data->*field), rnm->pntScope);
  return value ? *value : 0;
}

}  // namespace

int RnmGetTimeout(rnm_cx* rnm) {
  return screen_int(rnm, &CScreen::timeout);
}

int RnmGetInactivityBeep(rnm_cx* rnm) {
  return screen_int(rnm, &CScreen::beep);
}

int RnmIsEmpty(rnm_cx* rnm) {
  return rnm != nullptr && rnm->data != nullptr ? rnm->data->is_empty() : 0;
}

// The answer comes from the global record, so it concerns the screen opened last, whatever context
// is passed.
int RnmIsPindata(rnm_cx* /*rnm*/) {
  return rnm_glob->num_of_pin_inputs > 0 ? 1 : 0;
}

// The vector is a copy, but its pointers lead into the inputs themselves and must not be used
// after the screen is closed.
std::vector<rnm_focus_element*> RnmInputs(rnm_cx* /*rnm*/) {
  std::vector<rnm_focus_element*> inputs;
  inputs.reserve(rnm_glob->inputs.size());
  for (CInpBase* input : rnm_glob->inputs) inputs.push_back(&input->focus_info);
  return inputs;
}

int RnmIsKeyVariants(rnm_cx* /*rnm*/) {
  return rnm_glob->num_of_key_variants > 0 ? 1 : 0;
}

int RnmReqNavMode(rnm_cx* rnm, int mode) {
  if (rnm == nullptr) return 0;
  const rnm_global& g = *rnm_glob;
  // A screen with one submit and no inputs or anchors answers 0 to WITH_INPUTS, 0 to MESSAGE_ONLY
  // and 1 to AUTO_SUBMIT.
  switch (mode) {
    case WITH_INPUTS:
      return g.num_of_inputs > 0 ? 1 : 0;
    case MESSAGE_ONLY:
      return g.num_of_inputs == 0 && g.num_of_submits == 0 && g.num_of_anchors == 0 ? 1 : 0;
    case AUTO_SUBMIT:
      return g.num_of_anchors == 0 ? 1 : 0;
    default:
      return 0;
  }
}

void RnmGetResCB(const get_rnm_res_cb* getres_cb) {
  // The next screen opening puts the default callbacks back.
  if (getres_cb != nullptr) rnm_glob->getres_cb = *getres_cb;
}
