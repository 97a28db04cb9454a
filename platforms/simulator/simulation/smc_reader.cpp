// Chip-card reader: one channel, "DEFAULT", handle 1, holding at most one
// of the simulated cards.
#include "platforms/simulator/simulation/smc_reader.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "platforms/simulator/simulation/api/smc.h"
#include "platforms/simulator/simulation/emv_trace.h"
#include "platforms/simulator/simulation/icc_cards.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "utils/common/module_state.h"

namespace {

using zuk::sim::icc_reader;

constexpr std::uint32_t kReaderHandle = 1;
constexpr std::uint32_t kEventRemoval = SMC_EVENT_REMOVAL;
constexpr std::uint32_t kEventInsertOrCommand = SMC_EVENT_INSERT_OR_COMMAND;
constexpr std::uint32_t kEventAll = 0xFFFFFFFF;
// result_of tests the pending command only against zero, so either value reads as a finished
// command.
constexpr std::uint16_t kPowerOnPending = 0x100;
constexpr std::uint16_t kPowerOffPending = 0x101;

// A field that is set replaces the outcome of its call, before the handle or the reader's state is
// looked at.
zuk::sim::test_hooks::smc_answers smc_answer{};

// The handle is judged first, so a wrong one gives ERR_INVALID_HANDLE even while the reader is
// closed.
std::int16_t handle_fault(std::uint32_t handle) {
  if (handle != kReaderHandle) return ERR_INVALID_HANDLE;
  if (!icc_reader().open) return ERR_NOT_OPEN;
  return 0;
}

// The result of `event` as a check sees it; consumed when `take`.
std::int16_t result_of(std::uint32_t event, bool take) {
  auto& r = icc_reader();
  if (event == kEventRemoval) {
    // Without a request there is nothing to report; with one, the result stays RET_RUNNING until
    // icc_remove marks the card as gone.
    if (!r.remove_pending) return ERR_UNAVAILABLE;
    if (!r.removed) return RET_RUNNING;
    if (take) r.remove_pending = r.removed = false;
    return 0;
  }
  if (event != kEventInsertOrCommand) return ERR_INVALID_EVENT;
  // An insertion request hides a command result for as long as it is pending, which is why
  // smcCommandReq clears it.
  if (r.insert_pending) {
    if (!r.inserted) return RET_RUNNING;
    // A card's arrival starts its trace afresh.
    EmptyApduList();
    if (take) r.insert_pending = r.inserted = false;
    return 0;
  }
  // Commands complete at once, so this branch has no running state.
  if (r.command_pending == 0) return ERR_UNAVAILABLE;
  if (take) r.command_pending = 0;
  return 0;
}

}  // namespace

namespace zuk::sim {

IccReader& icc_reader() {
  static IccReader reader;
  return reader;
}

}  // namespace zuk::sim

std::int16_t smcOpen(const char* channelName, std::uint32_t* phandle) {
  if (channelName == nullptr || phandle == nullptr) return ERR_INVALID_PARAMETER;
  if (std::string_view(channelName) != "DEFAULT") return ERR_UNKNOWN_CHANNEL;
  auto& r = icc_reader();
  // The single channel stays taken until smcClose.
  if (r.open) return ERR_CONFLICT;
  r.open = true;
  *phandle = kReaderHandle;
  return 0;
}

std::int16_t smcClose(std::uint32_t handle) {
  if (const std::int16_t rc = handle_fault(handle); rc != 0) return rc;
  auto& r = icc_reader();
  // Drops the outstanding requests but leaves the card in place with its power state.
  r.open = r.remove_pending = r.insert_pending = false;
  r.command_pending = 0;
  return 0;
}

std::int16_t smcInsertCardReq(std::uint32_t handle) {
  if (smc_answer.insert) return *smc_answer.insert;
  if (const std::int16_t rc = handle_fault(handle); rc != 0) return rc;
  auto& r = icc_reader();
  // Tested before the card, so after an arrival this still answers RET_RUNNING until smcResultGet
  // has taken the result or the request is dropped.
  if (r.insert_pending) return RET_RUNNING;
  if (r.cur_card != nullptr) return 0;
  r.insert_pending = true;
  // smcClose and smcCommandReq drop the request without clearing this flag; a leftover arrival
  // would otherwise complete the new request at once.
  r.inserted = false;
  return RET_RUNNING;
}

std::int16_t smcRemoveReq(std::uint32_t handle) {
  if (const std::int16_t rc = handle_fault(handle); rc != 0) return rc;
  auto& r = icc_reader();
  if (r.remove_pending) return RET_RUNNING;
  // With no card the call succeeds immediately and leaves no request pending, so there is no
  // result to collect afterwards.
  if (r.cur_card == nullptr) return 0;
  r.remove_pending = true;
  r.removed = false;
  return RET_RUNNING;
}

std::int16_t smcCommandReq(std::uint32_t handle, std::uint32_t type, const void* input, std::uint32_t inputLength) {
  if (smc_answer.command) return *smc_answer.command;
  if (const std::int16_t rc = handle_fault(handle); rc != 0) return rc;
  if (input == nullptr && inputLength != 0) return ERR_INVALID_PARAMETER;
  auto& r = icc_reader();
  // The insertion request is given up even when the command is then refused.
  r.insert_pending = false;
  // Past this line the card can be missing only for a power-off, so that branch alone tests the
  // pointer.
  if (r.cur_card == nullptr && type != SMC_CMD_POWER_OFF) return SMC_ERR_NO_ICC;
  if (type == SMC_CMD_POWER_ON || type == SMC_CMD_POWER_UP) {
    r.command_pending = kPowerOnPending;
    r.cur_card->power_on = 1;
  } else if (type == SMC_CMD_POWER_OFF) {
    r.command_pending = kPowerOffPending;
    if (r.cur_card != nullptr) r.cur_card->power_on = 0;
  } else {
    return SMC_ERR_INCORRECT_COMMAND_TYPE;
  }
  // Powering the card again ends a payment in progress.
  if (r.state != 0) r.state = zuk::sim::kEmvStateCardGone;
  return RET_RUNNING;
}

std::int16_t smcResultCheck(std::uint32_t handle, std::uint32_t event) {
  if (const std::int16_t rc = handle_fault(handle); rc != 0) return rc;
  return result_of(event, false);
}

std::int16_t smcResultGet(std::uint32_t handle, std::uint32_t kind, std::uint32_t resultLength, void* result) {
  // Four bytes are the minimum because a successful result writes exactly that many.
  if (result == nullptr || resultLength < 4) return ERR_INVALID_PARAMETER;
  if (smc_answer.result) return *smc_answer.result;
  if (const std::int16_t rc = handle_fault(handle); rc != 0) return rc;
  // Taking the result consumes it, unlike smcResultCheck, which leaves it for a later call.
  const std::int16_t rc = result_of(kind, true);
  // The result status and a second word, both zero: success.
  if (rc == 0) std::memset(result, 0, 4);
  return rc;
}

std::int16_t smcCancel(std::uint32_t handle, std::int32_t event) {
  if (const std::int16_t rc = handle_fault(handle); rc != 0) return rc;
  auto& r = icc_reader();
  // The cast lets a caller pass -1 for kEventAll, 0xFFFFFFFF.
  const auto which = static_cast<std::uint32_t>(event);
  if (which != kEventRemoval && which != kEventInsertOrCommand && which != kEventAll) return ERR_INVALID_EVENT;
  // Each test excludes the other event, so kEventAll passes both and clears everything.
  if (which != kEventRemoval) {
    r.insert_pending = r.inserted = false;
    r.command_pending = 0;
  }
  if (which != kEventInsertOrCommand) r.remove_pending = r.removed = false;
  return 0;
}

std::int16_t smcDetect(std::uint32_t handle) {
  if (smc_answer.detect) return *smc_answer.detect;
  if (const std::int16_t rc = handle_fault(handle); rc != 0) return rc;
  return icc_reader().cur_card != nullptr ? 0 : SMC_ERR_NO_ICC;
}

// Returns 0 for a powered card and 1 both for an unpowered card and for an empty reader.
std::int16_t smcPowerStatus(std::uint32_t handle) {
  if (const std::int16_t rc = handle_fault(handle); rc != 0) return rc;
  const icc_card* card = icc_reader().cur_card;
  return card != nullptr && card->power_on != 0 ? 0 : 1;
}

// Empties the reader before searching, so a null or unknown name leaves it without a card.
void icc_insert(const char* name) {
  auto& r = icc_reader();
  r.cur_card = nullptr;
  r.cur_app = nullptr;  // a card arrives with no application selected
  if (name == nullptr) return;
  // The list holds the file's cards last first: the first match is the later one.
  for (icc_card* card = icc_list; card != nullptr; card = card->next) {
    if (card->name == name) {
      r.cur_card = card;
      break;
    }
  }
  // Only a waiting request is told of the arrival; a later smcInsertCardReq finds the card through
  // cur_card and returns 0.
  if (r.cur_card != nullptr && r.insert_pending) r.inserted = true;
}

void icc_remove() {
  auto& r = icc_reader();
  if (r.cur_card != nullptr) {
    // Clears what the transaction left in the selected application, since the card objects stay in
    // icc_list and can be inserted again.
    if (icc_app* app = r.cur_app) {
      app->txn = {};
      for (tlv* item : {app->tvr, app->tsi, app->ac, app->cid, app->cvmr, app->un, app->cv, app->td}) {
        // Zeroes the bytes but keeps the item and its length; an application may lack some of
        // these items.
        if (item != nullptr) std::memset(item->value.get(), 0, item->length);
      }
      r.cur_app = nullptr;
    }
    r.cur_card->power_on = 0;
    r.cur_card = nullptr;
    // State 0 stays 0, so removing a card outside a payment does not mark one as interrupted.
    if (r.state != 0) r.state = zuk::sim::kEmvStateCardGone;
    if (r.remove_pending) r.removed = true;
  }
  // Pending commands and insertion requests are dropped even when no card was in the reader.
  r.command_pending = 0;
  r.insert_pending = false;
}

namespace zuk::sim::test_hooks {

void smc_set_answers(const smc_answers& answers) { smc_answer = answers; }

}  // namespace zuk::sim::test_hooks

namespace {

// Clears the preset answers along with the reader, so they do not carry over past a reset.
const zuk::StateReset reset_smc_reader{"smc_reader", [] {
                                         icc_reader() = {};
                                         smc_answer = {};
                                       }};

}  // namespace
