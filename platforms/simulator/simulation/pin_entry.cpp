// Secure PIN entry.
#include "platforms/simulator/simulation/api/ssa.h"
#include "platforms/simulator/simulation/test_hooks.h"

namespace {

bool result_ready = false;

}  // namespace

std::int16_t ssaSecResultCheck(std::uint32_t /*handle*/) { return result_ready ? 0 : ERR_UNAVAILABLE; }

namespace zuk::sim::test_hooks {

void ssa_set_result_ready(bool ready) { result_ready = ready; }

}  // namespace zuk::sim::test_hooks
