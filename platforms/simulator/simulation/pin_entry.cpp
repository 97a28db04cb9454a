// Secure PIN entry.
#include "platforms/simulator/simulation/api/ssa.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "utils/common/module_state.h"

namespace {

bool ssa_result_ready = false;

}  // namespace

std::int16_t ssaSecResultCheck(std::uint32_t /*handle*/) { return ssa_result_ready ? 0 : ERR_UNAVAILABLE; }

namespace zuk::sim::test_hooks {

void ssa_set_result_ready(bool ready) { ssa_result_ready = ready; }

}  // namespace zuk::sim::test_hooks

namespace {

const zuk::StateReset reset_pin_entry{"pin_entry", [] { zuk::sim::test_hooks::ssa_set_result_ready(false); }};

}  // namespace
