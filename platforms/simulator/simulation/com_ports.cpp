// Serial ports.
#include "platforms/simulator/simulation/com.h"

std::uint32_t g_com_handle = 0;

namespace {

bool com_result_ready = false;

}  // namespace

std::int16_t comResultCheck(std::uint32_t /*handle*/, std::uint32_t /*event*/) {
  return com_result_ready ? 0 : ERR_UNAVAILABLE;
}

namespace sim::test_hooks {

void com_set_result_ready(bool ready) { com_result_ready = ready; }

}  // namespace sim::test_hooks
