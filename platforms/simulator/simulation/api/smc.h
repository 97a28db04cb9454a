// Chip-card reader (smc*); its handle is 1.
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

// event 0: card removal, event 1: insertion or command. 0 when the result
// is there, RET_RUNNING while waiting, or an error.
std::int16_t smcResultCheck(std::uint32_t handle, std::uint32_t event);
