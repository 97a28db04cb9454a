// Power and battery channels.
#include "platforms/simulator/simulation/por.h"

namespace {

bool por_result_ready = false;

}  // namespace

std::int16_t porResultCheck(std::uint32_t /*handle*/, std::uint32_t /*event*/) {
  return por_result_ready ? 0 : ERR_NOT_OPEN;
}

namespace sim::test_hooks {

void por_set_result_ready(bool ready) { por_result_ready = ready; }

}  // namespace sim::test_hooks
