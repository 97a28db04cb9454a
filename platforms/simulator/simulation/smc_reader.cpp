// Chip-card reader.
#include <array>

#include "platforms/simulator/simulation/smc_reader.h"

#include "platforms/simulator/simulation/api/smc.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "utils/common/module_state.h"

namespace {

std::array<bool, 2> smc_result_ready{};
zuk::sim::test_hooks::smc_answers smc_answer{};

}  // namespace

std::int16_t smcResultCheck(std::uint32_t /*handle*/, std::uint32_t event) {
  if (event >= smc_result_ready.size()) return ERR_INVALID_EVENT;
  return smc_result_ready[event] ? 0 : ERR_UNAVAILABLE;
}

std::int16_t smcOpen(const char* /*channelName*/, std::uint32_t* phandle) {
  if (phandle == nullptr) return ERR_INVALID_HANDLE;
  *phandle = 1;
  return 0;
}

std::int16_t smcClose(std::uint32_t /*handle*/) { return 0; }
std::int16_t smcInsertCardReq(std::uint32_t /*handle*/) { return smc_answer.insert; }
std::int16_t smcRemoveReq(std::uint32_t /*handle*/) { return 0; }
std::int16_t smcCancel(std::uint32_t /*handle*/, std::int32_t /*event*/) { return 0; }
std::int16_t smcDetect(std::uint32_t /*handle*/) { return smc_answer.detect; }
std::int16_t smcPowerStatus(std::uint32_t /*handle*/) { return 1; }

std::int16_t smcCommandReq(std::uint32_t /*handle*/, std::uint32_t /*type*/, const void* /*input*/,
                           std::uint32_t /*inputLength*/) {
  return smc_answer.command;
}

std::int16_t smcResultGet(std::uint32_t /*handle*/, std::uint32_t /*kind*/, std::uint32_t /*resultLength*/,
                          void* /*result*/) {
  return smc_answer.result;
}

namespace zuk::sim::test_hooks {

void smc_set_answers(const smc_answers& answers) { smc_answer = answers; }

void smc_set_result_ready(std::uint32_t event, bool ready) {
  if (event < smc_result_ready.size()) smc_result_ready[event] = ready;
}

}  // namespace zuk::sim::test_hooks

namespace {

// Both events of api/smc.h: card removal, insertion or command.
const zuk::StateReset reset_smc_reader{"smc_reader", [] {
                                         zuk::sim::test_hooks::smc_set_result_ready(0, false);
                                         zuk::sim::test_hooks::smc_set_result_ready(1, false);
                                         zuk::sim::test_hooks::smc_set_answers({});
                                       }};

}  // namespace

// No card file is read yet: the reader starts with no cards.
int init_icc_reader() { return 0; }
