// Chip-card reader.
#include <array>

#include "platforms/simulator/simulation/api/smc.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "utils/common/module_state.h"

namespace {

std::array<bool, 2> result_ready{};

}  // namespace

std::int16_t smcResultCheck(std::uint32_t /*handle*/, std::uint32_t event) {
  if (event >= result_ready.size()) return ERR_INVALID_EVENT;
  return result_ready[event] ? 0 : ERR_UNAVAILABLE;
}

namespace zuk::sim::test_hooks {

void smc_set_result_ready(std::uint32_t event, bool ready) {
  if (event < result_ready.size()) result_ready[event] = ready;
}

}  // namespace zuk::sim::test_hooks

namespace {

// Both events of api/smc.h: card removal, insertion or command.
const zuk::StateReset reset_smc_reader{"smc_reader", [] {
                                         zuk::sim::test_hooks::smc_set_result_ready(0, false);
                                         zuk::sim::test_hooks::smc_set_result_ready(1, false);
                                       }};

}  // namespace
