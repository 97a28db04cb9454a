// Chip-card reader.
#include <array>

#include "platforms/simulator/simulation/smc.h"

namespace {

std::array<bool, 2> smc_result_ready{};

}  // namespace

std::int16_t smcResultCheck(std::uint32_t /*handle*/, std::uint32_t event) {
  if (event >= smc_result_ready.size()) return ERR_INVALID_EVENT;
  return smc_result_ready[event] ? 0 : ERR_UNAVAILABLE;
}

namespace sim::test_hooks {

void smc_set_result_ready(std::uint32_t event, bool ready) {
  if (event < smc_result_ready.size()) smc_result_ready[event] = ready;
}

}  // namespace sim::test_hooks
