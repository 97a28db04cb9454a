#include "platforms/terminal/inter_app/app_update.h"

#include <utility>

#include "utils/common/module_state.h"

namespace {

zuk::terminal::app_update_platform app_update_seam = nullptr;

const zuk::StateReset reset_app_update{"app_update", [] { app_update_seam = nullptr; }};

}  // namespace

int AppUpdate(char* itid) {
  // The simulated platform has no software update to start.
  return app_update_seam != nullptr ? app_update_seam(itid) : 0;
}

namespace zuk::terminal {

app_update_platform app_update_platform_set(app_update_platform platform) {
  return std::exchange(app_update_seam, platform);
}

}  // namespace zuk::terminal
