// Display, keyboard and touch channels.
#include <array>

#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/test_hooks.h"

namespace {

std::array<bool, HMI_HANDLE_COUNT> result_ready{};

}  // namespace

std::int16_t hmiResultCheck(std::uint32_t handle) {
  if (handle < HMI_HANDLE_COUNT && result_ready[handle]) return 0;
  return ERR_UNAVAILABLE;
}

namespace zuk::sim::test_hooks {

void hmi_set_result_ready(std::uint32_t handle, bool ready) {
  if (handle < HMI_HANDLE_COUNT) result_ready[handle] = ready;
}

}  // namespace zuk::sim::test_hooks
