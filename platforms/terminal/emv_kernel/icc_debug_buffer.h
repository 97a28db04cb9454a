// EMV kernel data: the debug buffer the kernel writes its command trace
// into. The kernel's data never carry its address, only the handle the
// platform gives it here (the last four bytes of DF42).
#pragma once

#include <cstdint>
#include <span>

#include "utils/common/result.h"

// Registers the buffer (at most 65535 bytes are used): its handle, or the
// platform's error (-24 for an empty buffer, -4 when four are held).
zuk::Result<std::uint32_t> icc_debug_buffer_register(std::span<std::uint8_t> buffer);

// The buffer is given up: the kernel no longer writes into it.
void icc_debug_buffer_unregister(std::uint32_t handle);
