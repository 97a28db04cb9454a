// Magnetic stripe reader (mag*); its handle is 1.
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/platform_errors.h"

// 0 when a card was swiped for the armed read, RET_RUNNING while waiting,
// or an error.
std::int16_t magResultCheck(std::uint32_t handle);

namespace sim::test_hooks {
void mag_set_result_ready(bool ready);
}  // namespace sim::test_hooks
