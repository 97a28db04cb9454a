// Display, keyboard and touch channels.
#include <array>

#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "utils/common/module_state.h"

namespace {

std::array<bool, HMI_HANDLE_COUNT> hmi_result_ready{};

}  // namespace

std::int16_t hmiResultCheck(std::uint32_t handle) {
  if (handle < HMI_HANDLE_COUNT && hmi_result_ready[handle]) return 0;
  return ERR_UNAVAILABLE;
}

namespace zuk::sim::test_hooks {

void hmi_set_result_ready(std::uint32_t handle, bool ready) {
  if (handle < HMI_HANDLE_COUNT) hmi_result_ready[handle] = ready;
}

}  // namespace zuk::sim::test_hooks

namespace {

const zuk::StateReset reset_hmi_channels{"hmi_channels", [] {
                                           for (std::uint32_t handle = 0; handle < HMI_HANDLE_COUNT; ++handle)
                                             zuk::sim::test_hooks::hmi_set_result_ready(handle, false);
                                         }};

}  // namespace
