// Magnetic stripe reader (mag*); its handle is 1.
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

// 0 when a card was swiped for the armed read, RET_RUNNING while waiting,
// or an error.
std::int16_t magResultCheck(std::uint32_t handle);
