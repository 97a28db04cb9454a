// The configuration manager's life with the browser. No configuration
// document is processed yet, so set-up and clean-up have nothing to do and
// an update cannot run.
#include "browser/cfgm/cfgm.h"

namespace {

// "Configuration manager error."
constexpr int kCfgmUpdateFailed = -32101;

}  // namespace

int cfgm_init_once() {
  return 0;
}

int cfgm_full_destroy() {
  return 0;
}

int cfgm_reload_icc_config() {
  return 0;
}

int cfgm_reload_mag_config() {
  return 0;
}

int cfgm_cvbr_update() {
  return kCfgmUpdateFailed;
}
