// Power and battery channels (por*); the main channel's handle is 1.
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

// 0 when the channel has a result for the event (0xFFFFFFFF: any), or an
// error.
std::int16_t porResultCheck(std::uint32_t handle, std::uint32_t event);
