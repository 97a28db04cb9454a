/*
 * Turns the platform's status code and handle out-parameter into one Result, holding either handle
 * or error.
 */
#include "platforms/terminal/emv_kernel/icc_debug_buffer.h"

#include <algorithm>

#include "platforms/simulator/simulation/api/amg.h"

zuk::Result<std::uint32_t> icc_debug_buffer_register(std::span<std::uint8_t> buffer) {
  // Clamped before narrowing: 65536 bytes would otherwise wrap to size 0.
  const auto size = static_cast<std::uint16_t>(std::min<std::size_t>(buffer.size(), 0xFFFF));
  std::uint32_t handle = 0;
  const std::int16_t rc = amgEmvDebugBufferRegister(buffer.data(), size, &handle);
  if (rc != 0) return zuk::Error{rc};
  return handle;
}

void icc_debug_buffer_unregister(std::uint32_t handle) { amgEmvDebugBufferUnregister(handle); }
