#include "platforms/simulator/simulation/psy_state.h"

namespace zuk::sim {

void PsySystem::reset() {
  app_start_timer.reset();
  psy_timers = {};
  ctx.init();
}

PsySystem& psy_system() {
  static PsySystem system;
  return system;
}

}  // namespace zuk::sim
