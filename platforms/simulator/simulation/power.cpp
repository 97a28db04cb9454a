// Power and battery channels.
#include "platforms/simulator/simulation/api/por.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "utils/common/module_state.h"

namespace {

bool por_result_ready = false;

}  // namespace

std::int16_t porResultCheck(std::uint32_t /*handle*/, std::uint32_t /*event*/) {
  return por_result_ready ? 0 : ERR_NOT_OPEN;
}

namespace zuk::sim::test_hooks {

void por_set_result_ready(bool ready) { por_result_ready = ready; }

}  // namespace zuk::sim::test_hooks

namespace {

const zuk::StateReset reset_power{"power", [] { zuk::sim::test_hooks::por_set_result_ready(false); }};

}  // namespace
