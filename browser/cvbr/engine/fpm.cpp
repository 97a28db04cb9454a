// Forms without their processing: nothing is read, and a submit cannot
// reach the gateway.
#include "browser/cvbr/engine/fpm.h"

#include <new>

#include "browser/rnm/rnm_cx.h"
#include "utils/common/module_state.h"

namespace {

int g_variant_timeout = 0;

const zuk::StateReset reset_fpm{"fpm", [] { g_variant_timeout = 0; }};

// A submit that cannot be sent.
constexpr int kFpmErrNoPost = -32401;

}  // namespace

fpm_cx* FpmInit(rnm_cx* rnm, tml_scope* scope) {
  if (rnm == nullptr ||
      (rnm->type != DISPLAY_SCREEN && rnm->type != TFORM_SCREEN && rnm->type != SUBMIT_SCREEN))
    return nullptr;
  fpm_cx* fpm = new (std::nothrow) fpm_cx;
  if (fpm == nullptr) return nullptr;
  fpm->rnm = rnm;
  fpm->scope = scope;
  return fpm;
}

void FpmClose(fpm_cx* fpm) {
  delete fpm;
}

int FpmTForm(fpm_cx*) {
  return 0;
}

int FpmProcessSubmit(fpm_cx*, char* uri, int size) {
  if (uri != nullptr && size > 0) uri[0] = '\0';
  return kFpmErrNoPost;
}

void fpm_setVariantTimeout(int seconds) {
  g_variant_timeout = seconds;
}

int fpm_getVariantTimeout() {
  return g_variant_timeout;
}

int Fpm_logsub(const char*, const char*, tml_scope*, const char*) {
  return 0;
}
