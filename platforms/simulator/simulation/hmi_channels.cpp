// Display, keyboard and touch channels.
#include <array>

#include "platforms/simulator/simulation/hmi.h"

namespace {

std::array<bool, HMI_HANDLE_COUNT> hmi_result_ready{};

}  // namespace

std::int16_t hmiResultCheck(std::uint32_t handle) {
  if (handle < HMI_HANDLE_COUNT && hmi_result_ready[handle]) return 0;
  return ERR_UNAVAILABLE;
}

namespace sim::test_hooks {

void hmi_set_result_ready(std::uint32_t handle, bool ready) {
  if (handle < HMI_HANDLE_COUNT) hmi_result_ready[handle] = ready;
}

}  // namespace sim::test_hooks
