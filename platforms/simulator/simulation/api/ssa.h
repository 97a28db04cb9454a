// Secure PIN entry (ssaSec*); its handle is 0.
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

// 0 when the entry has ended with its result, RET_RUNNING while it runs,
// ERR_UNAVAILABLE without a request.
std::int16_t ssaSecResultCheck(std::uint32_t handle);
