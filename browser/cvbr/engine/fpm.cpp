// The form context of a screen and its variant time-out.
#include "browser/cvbr/engine/fpm.h"

#include <new>

#include "browser/rnm/rnm_cx.h"
#include "utils/common/module_state.h"
#include "utils/tracelog/tracelog.h"

namespace {

// One value for the whole process, not per context: it outlives FpmClose and changes only through
// the setter or the reset below.
int g_variant_timeout = 0;

const zuk::StateReset reset_fpm{"fpm", [] { g_variant_timeout = 0; }};

}  // namespace

fpm_cx* FpmInit(rnm_cx* rnm, tml_scope* scope) {
  // The null test has to come first, as the type is read through the pointer.
  if (rnm == nullptr ||
      (rnm->type != DISPLAY_SCREEN && rnm->type != TFORM_SCREEN && rnm->type != SUBMIT_SCREEN)) {
    TRACE(FPM, "FpmInit: %d", FPM_ERR_INIT);
    return nullptr;
  }
  fpm_cx* fpm = new (std::nothrow) fpm_cx;
  if (fpm == nullptr) return nullptr;
  // Both pointers are borrowed; FpmClose deletes the context alone.
  fpm->rnm = rnm;
  fpm->scope = scope;
  fpm->screen_type = rnm->type;
  return fpm;
}

void FpmClose(fpm_cx* fpm) {
  delete fpm;
}

void fpm_setVariantTimeout(int seconds) {
  g_variant_timeout = seconds;
}

int fpm_getVariantTimeout() {
  return g_variant_timeout;
}
