// The channel table and the wait on the union of its channels.
#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/terminal/async/async_channels.h"
#include "platforms/terminal/async/async_per.h"
#include "utils/common/module_state.h"
#include "utils/tracelog/tracelog.h"

namespace {

// Holds the seven device channels in one table and waits on whichever of them the caller's mask
// selects. AsyncResWait gathers the platform bits from each selected channel's wait_mask, waits
// once, then maps the received bits back to channel types. The channels' working state lives in
// the single object behind async_glob(), which the wait reads for the card flag. A state reset
// clears that object and marks each channel as needing a new request.
#define ASYNC_ENTRY(t, n, dev, data) \
  async_per_obj{t, n, data, 1, dev##_open, dev##_close, dev##_req, dev##_get, dev##_cancel, dev##_wait_mask}

async_per_obj g_async_peripherals[8] = {
    ASYNC_ENTRY(ASYNC_KEYBOARD, "keyboard", kbrd, nullptr),
    ASYNC_ENTRY(ASYNC_BARCODE, "barcode", barcode, nullptr),
    ASYNC_ENTRY(ASYNC_MAGCARD, "magcard", mag, nullptr),
    ASYNC_ENTRY(ASYNC_SIGNATURE, "signature", signcapt, nullptr),
    ASYNC_ENTRY(ASYNC_SMARTCARD, "SmartCard", smc, nullptr),
    ASYNC_ENTRY(ASYNC_TIMERS, "timers", tmr, nullptr),
    ASYNC_ENTRY(ASYNC_TOUCHSCREEN, "touchscreen", tch, nullptr),
    async_per_obj{0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
#undef ASYNC_ENTRY

// Leaves out the table's empty last entry, whose null wait_mask must not be called by the loops
// below.
constexpr int kAsyncChannels = 7;

void reset_async() {
  async_glob().reset();
  for (int i = 0; i < kAsyncChannels; ++i) g_async_peripherals[i].need_req = 1;
}

const zuk::StateReset reset_async_channels{"async_per", reset_async};

}  // namespace

async_state& async_glob() {
  // Built on the first call, so it exists even for a caller that runs during static
  // initialisation.
  static async_state s;
  return s;
}

std::uint8_t& card_is_inserted_flag() { return async_glob().card_is_inserted; }

async_per_obj* GetAsyncPerObj(int index) {
  if (index < 0 || index >= kAsyncChannels) return nullptr;
  return &g_async_peripherals[index];
}

async_per_obj* GetAsyncPerObjByMask(std::uint32_t type) {
  for (int i = 0; i < kAsyncChannels; ++i) {
    // Compares for equality and does not test bits: 3, keyboard plus touchscreen, finds nothing.
    if (static_cast<std::uint32_t>(g_async_peripherals[i].type) == type) return &g_async_peripherals[i];
  }
  return nullptr;
}

std::int32_t AsyncResWait(std::uint32_t mask, std::uint32_t timeout) {
  // A known card answers without a platform wait, whatever else is in the mask: 2 | (8 << 8) =
  // 2050.
  if ((mask & ASYNC_SMARTCARD) != 0 && async_glob().card_is_inserted != 0) return 2 | (ASYNC_SMARTCARD << 8);
  // The two values swap meaning, so this must stay one if/else chain; with two separate ifs a 0
  // would become infinite and then 0 again.
  if (timeout == 0) {
    timeout = PSY_INFINITE_TIMEOUT;
  } else if (timeout == PSY_INFINITE_TIMEOUT) {
    timeout = 0;
  }
  std::uint32_t platform_mask = 0;
  for (int i = 0; i < kAsyncChannels; ++i) {
    async_per_obj& ch = g_async_peripherals[i];
    if ((static_cast<std::uint32_t>(ch.type) & mask) != 0) platform_mask |= ch.wait_mask(&ch);
  }
  std::uint32_t r = psyPeripheralResultWait(platform_mask, timeout, PSY_WAIT_ON_EVENT);
  const auto signed_r = static_cast<std::int32_t>(r);
  if (signed_r >= 0 && (r >> 24) < 2) {
    // Several channels can be reported together: keyboard and touchscreen give 2 | 0x100 | 0x200 =
    // 0x302.
    std::int32_t answer = 2;
    for (int i = 0; i < kAsyncChannels; ++i) {
      async_per_obj& ch = g_async_peripherals[i];
      if ((static_cast<std::uint32_t>(ch.type) & mask) == 0) continue;
      const std::uint32_t wm = ch.wait_mask(&ch);
      if ((wm & r) != 0) answer |= ch.type << 8;
      // The timer's bit overlaps a device bit: only the timer may claim it.
      if (wm == 1 && (r & PSY_EVENT_RECEIVED) != 0 && (r & 1) != 0) r &= ~std::uint32_t{1};
    }
    return answer;
  }
  if (signed_r >= 0 && (r >> 24) == 2) return ASYNC_WAIT_TIMEOUT;
  // The code may arrive sign-extended or only in the low 16 bits, so both forms are compared.
  if (static_cast<std::int16_t>(signed_r) == ERR_UNAVAILABLE || signed_r == ERR_UNAVAILABLE) return 0;
  tracelog_post(2, trace_module_list::PERIPHERAL, "psyPeripheralResultWait: %d", signed_r);
  return ASYNC_ERR_WAIT;
}
