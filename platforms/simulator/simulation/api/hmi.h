// Display, keyboard and touch channels (hmi*).
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

// Display and keyboard handles are 0..5.
inline constexpr std::uint32_t HMI_HANDLE_COUNT = 6;

// 0 when the handle's request has its result, RET_RUNNING while it waits,
// ERR_UNAVAILABLE when nothing was requested.
std::int16_t hmiResultCheck(std::uint32_t handle);
