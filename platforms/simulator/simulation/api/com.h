// Serial ports (com*); "COM4" carries the barcode imager.
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

// Handle of the one open port, 0 when none is open.
extern std::uint32_t g_com_handle;

// 0 when the port's request has its answer, RET_RUNNING while waiting,
// ERR_UNAVAILABLE without a request.
std::int16_t comResultCheck(std::uint32_t handle, std::uint32_t event);
