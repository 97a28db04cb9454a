// Chip-card reader.
#include <array>

#include "platforms/simulator/simulation/api/smc.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "utils/common/module_state.h"

namespace {

std::array<bool, 2> smc_result_ready{};

}  // namespace

std::int16_t smcResultCheck(std::uint32_t /*handle*/, std::uint32_t event) {
  if (event >= smc_result_ready.size()) return ERR_INVALID_EVENT;
  return smc_result_ready[event] ? 0 : ERR_UNAVAILABLE;
}

namespace zuk::sim::test_hooks {

void smc_set_result_ready(std::uint32_t event, bool ready) {
  if (event < smc_result_ready.size()) smc_result_ready[event] = ready;
}

}  // namespace zuk::sim::test_hooks

namespace {

// Both events of api/smc.h: card removal, insertion or command.
const zuk::StateReset reset_smc_reader{"smc_reader", [] {
                                         zuk::sim::test_hooks::smc_set_result_ready(0, false);
                                         zuk::sim::test_hooks::smc_set_result_ready(1, false);
                                       }};

}  // namespace
