// Inter-application messages (amg*).
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

// 0 when a message is queued for the current screen, 2 when none; the
// handle is not used.
std::int16_t amgCheckQueue(std::uint32_t handle);

// The kernel's command trace is written into buffers the caller registers
// (its data name a buffer by handle). 0 and a non-zero handle;
// ERR_INVALID_PARAMETER for a null buffer or size 0; ERR_SYS_RESOURCE_PB
// when four are held.
std::int16_t amgEmvDebugBufferRegister(std::uint8_t* buffer, std::uint16_t size, std::uint32_t* handle);
// Forgets the buffer (a trace writing into it stops): 0, or
// ERR_INVALID_HANDLE for a handle not registered.
std::int16_t amgEmvDebugBufferUnregister(std::uint32_t handle);
