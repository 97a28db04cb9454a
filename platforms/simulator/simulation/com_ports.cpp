// Serial ports.
#include "platforms/simulator/simulation/api/com.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "utils/common/module_state.h"

std::uint32_t g_com_handle = 0;

namespace {

bool com_result_ready = false;

}  // namespace

std::int16_t comResultCheck(std::uint32_t /*handle*/, std::uint32_t /*event*/) {
  return com_result_ready ? 0 : ERR_UNAVAILABLE;
}

namespace zuk::sim::test_hooks {

void com_set_result_ready(bool ready) { com_result_ready = ready; }

}  // namespace zuk::sim::test_hooks

namespace {

const zuk::StateReset reset_com_ports{"com_ports", [] {
                                        g_com_handle = 0;
                                        zuk::sim::test_hooks::com_set_result_ready(false);
                                      }};

}  // namespace
