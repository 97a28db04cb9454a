// The chip-card channel and the card helpers of the chip flow.
#include <array>

#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/simulator/simulation/api/smc.h"
#include "platforms/terminal/async/async_channels.h"
#include "utils/common/progress_bar.h"

namespace {

// Drives the chip-card reader both as an asynchronous channel that waits for a card and through
// blocking helpers that power the card and wait for its removal. Both sides share the handle and
// the opened flag in async_glob().smc. smc_req and smc_get open the reader on demand, while the
// helpers answer ASYNC_ERR_NOT_INIT until it is open. The card_is_inserted flag kept here also
// steers AsyncResWait, which reports the card at once while the flag is set.
std::array<std::uint8_t, 128> g_smc_answer{};

int smc_ensure_open(async_per_obj* self) {
  if (async_glob().smc.opened) return 0;
  return smc_open(self);
}

// Waits for the reader's answer to the event `kind`; the platform's answer code.
int request_result_get(std::uint32_t kind, bool progress) {
  // The loop ends only on a platform error or an answer other than RET_RUNNING; the 50-tick steps
  // let the progress bar refresh meanwhile.
  for (;;) {
    if (progress) progress_bar_refresh(nullptr);
    const std::uint32_t r = psyPeripheralResultWait(SMC_WAIT, 50, 0);
    // The shift keeps the top byte, -128 to -1. Read as 16 bits that is at least 65408, outside
    // the ATR codes, so SmcPowerOn turns it into SMC_ERR_POWER_ON.
    if (static_cast<std::int32_t>(r) < 0) return static_cast<std::int32_t>(r) >> 24;
    if ((r & PSY_WAIT_RUNNING) != 0 || (r >> 24) != 0 || (r & SMC_WAIT) == 0) continue;
    const int rc = smcResultGet(async_glob().smc.handle, kind, g_smc_answer.size(), g_smc_answer.data());
    if (rc != RET_RUNNING) return rc;
  }
}

// The reader's answer codes are 16-bit values above 32767.
bool is_atr_problem(int answer) {
  // The cast lifts negative codes into the range of the list: -5412 becomes 65536 - 5412 = 60124.
  const int code = static_cast<std::uint16_t>(answer);
  constexpr int kSingles[] = {60124, 60125, 60127, 60128, 60138, 60141, 60158};
  for (const int c : kSingles) {
    if (code == c) return true;
  }
  return (code >= 60131 && code <= 60135) || (code >= 60143 && code <= 60156);
}

}  // namespace

int smc_open(async_per_obj*) {
  auto& s = async_glob().smc;
  if (s.opened) return 0;
  if (smcOpen("DEFAULT", &s.handle) != 0) return ASYNC_ERR_OPEN;
  s.opened = true;
  return 0;
}

void smc_close(async_per_obj*) {
  auto& s = async_glob().smc;
  if (s.opened) smcClose(s.handle);
  s.opened = false;
}

int smc_req(async_per_obj* self) {
  if (const int rc = smc_ensure_open(self); rc != 0) return rc;
  async_glob().card_is_inserted = 0;
  const int rc = smcInsertCardReq(async_glob().smc.handle);
  // An immediate 0 means there is no event left to wait for, so the flag is set and smc_wait_mask
  // drops the reader from the platform mask.
  if (rc == 0) {
    async_glob().card_is_inserted = 1;
    return ASYNC_PENDING;
  }
  if (rc == RET_RUNNING) return ASYNC_PENDING;
  if (rc == ERR_BUSY) return ASYNC_REQ_BUSY;
  return ASYNC_ERR;
}

int smc_get(async_per_obj* self, async_res* res) {
  if (const int rc = smc_ensure_open(self); rc != 0) return rc;
  res->type = ASYNC_RES_SMC;
  return ASYNC_GET_RESULT;
}

int smc_cancel(async_per_obj* self) {
  if (async_glob().smc.opened && smcCancel(async_glob().smc.handle, -1) != 0) return ASYNC_ERR;
  // Reached only when the cancel succeeded or the reader was not open; after a failed cancel the
  // request still counts as made.
  self->need_req = 1;
  return 0;
}

std::uint32_t smc_wait_mask(async_per_obj*) { return async_glob().card_is_inserted != 0 ? 0 : SMC_WAIT; }

int SmcDetect() {
  auto& g = async_glob();
  if (!g.smc.opened) return ASYNC_ERR_NOT_INIT;
  if (smcDetect(g.smc.handle) == 0) {
    g.card_is_inserted = 1;
    return 0;
  }
  g.card_is_inserted = 0;
  return SMC_ERR_NO_CARD;
}

int SmcPowerStatus() {
  if (!async_glob().smc.opened) return ASYNC_ERR_NOT_INIT;
  return smcPowerStatus(async_glob().smc.handle) == 1 ? SMC_ERR_NO_CARD : 0;
}

int SmcPowerOn() {
  if (!async_glob().smc.opened) return ASYNC_ERR_NOT_INIT;
  constexpr std::uint8_t kPowerUp[] = {1, 1, 255};
  if (smcCommandReq(async_glob().smc.handle, SMC_CMD_POWER_UP, kPowerUp, sizeof kPowerUp) != RET_RUNNING) {
    return SMC_ERR_POWER_ON;
  }
  const int rc = request_result_get(SMC_EVENT_INSERT_OR_COMMAND, true);
  if (rc == 0) return 0;
  return is_atr_problem(rc) ? SMC_ERR_ATR : SMC_ERR_POWER_ON;
}

int SmcPowerOff() {
  if (!async_glob().smc.opened) return ASYNC_ERR_NOT_INIT;
  if (smcCommandReq(async_glob().smc.handle, SMC_CMD_POWER_OFF, nullptr, 0) == RET_RUNNING) {
    request_result_get(SMC_EVENT_INSERT_OR_COMMAND, false);
  }
  // Cancels whatever is still requested, even when the power-off command was refused.
  smcCancel(async_glob().smc.handle, -1);
  return 0;
}

int SmcWaitCardRemoval() {
  auto& g = async_glob();
  if (!g.smc.opened) return ASYNC_ERR_NOT_INIT;
  const int rc = smcRemoveReq(g.smc.handle);
  if (rc == RET_RUNNING) {
    if (request_result_get(SMC_EVENT_REMOVAL, false) != 0) return SMC_ERR_REMOVE;
  } else if (rc != 0) {
    return SMC_ERR_REMOVE;
  }
  // Cleared only after a confirmed removal; the error returns above leave the flag as it was.
  g.card_is_inserted = 0;
  return 0;
}
