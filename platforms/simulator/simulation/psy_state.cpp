/*
 * Keeps the single record of the system services, created on first use, and hands its reset to a
 * StateReset object.
 */
#include "platforms/simulator/simulation/psy_state.h"

#include "utils/common/module_state.h"

namespace zuk::sim {

void PsySystem::reset() {
  app_start_timer.reset();
  wall_clock = nullptr;
  psy_timers = {};
  // Restarted in place: Sha1Chain cannot be assigned, so the record cannot simply be replaced by a
  // new one.
  ctx.init();
  zone = ZoneOffset{};
}

PsySystem& psy_system() {
  static PsySystem system;
  return system;
}

namespace {

const StateReset reset_psy_system{"psy_system", [] { psy_system().reset(); }};

}  // namespace

}  // namespace zuk::sim
