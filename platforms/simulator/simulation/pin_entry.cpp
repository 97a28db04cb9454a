// Secure PIN entry.
#include "platforms/simulator/simulation/ssa.h"

namespace {

bool ssa_result_ready = false;

}  // namespace

std::int16_t ssaSecResultCheck(std::uint32_t /*handle*/) { return ssa_result_ready ? 0 : ERR_UNAVAILABLE; }

namespace sim::test_hooks {

void ssa_set_result_ready(bool ready) { ssa_result_ready = ready; }

}  // namespace sim::test_hooks
