// Secure PIN entry.
#include "platforms/simulator/simulation/ssa.h"

namespace {

bool result_ready = false;

}  // namespace

std::int16_t ssaSecResultCheck(std::uint32_t /*handle*/) { return result_ready ? 0 : ERR_UNAVAILABLE; }

namespace sim::test_hooks {

void ssa_set_result_ready(bool ready) { result_ready = ready; }

}  // namespace sim::test_hooks
