// Inter-application messages (amg*).
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

// 0 when a message is queued for the current screen, 2 when none; the
// handle is not used.
std::int16_t amgCheckQueue(std::uint32_t handle);
