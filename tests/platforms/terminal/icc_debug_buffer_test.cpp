/*
 * Registers a buffer and follows it by its handle: the simulation sees the caller's own memory,
 * not a copy, until the handle is given up, and an empty buffer is refused with -24.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platforms/simulator/simulation/emv_trace.h"
#include "platforms/terminal/emv_kernel/icc_debug_buffer.h"
#include "utils/common/module_state.h"

TEST(IccDebugBuffer, RegisteredByHandleUntilGivenUp) {
  zuk::reset_all_state();
  std::array<std::uint8_t, 1024> buffer{};
  EXPECT_EQ(icc_debug_buffer_register({}).error(), -24);
  const zuk::Result<std::uint32_t> handle = icc_debug_buffer_register(buffer);
  ASSERT_TRUE(handle.ok());
  EXPECT_EQ(zuk::sim::emv_debug_buffer(*handle).data(), buffer.data());
  icc_debug_buffer_unregister(*handle);
  EXPECT_TRUE(zuk::sim::emv_debug_buffer(*handle).empty());
  zuk::reset_all_state();
}
