// Magnetic stripe reader.
#include "platforms/simulator/simulation/mag.h"

namespace {

bool mag_result_ready = false;

}  // namespace

std::int16_t magResultCheck(std::uint32_t /*handle*/) { return mag_result_ready ? 0 : ERR_UNAVAILABLE; }

namespace sim::test_hooks {

void mag_set_result_ready(bool ready) { mag_result_ready = ready; }

}  // namespace sim::test_hooks
