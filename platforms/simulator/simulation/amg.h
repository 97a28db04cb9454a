// Inter-application messages (amg*).
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/platform_errors.h"

// 0 when a message is queued for the current screen, 2 when none; the
// handle is not used.
std::int16_t amgCheckQueue(std::uint32_t handle);

namespace sim::test_hooks {
void amg_set_message_queued(bool queued);
}  // namespace sim::test_hooks
