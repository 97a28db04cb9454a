/*
 * Opens the device channels, waits for an event on those in a mask, and closes them again. A wait
 * asks each selected channel for input, sleeps until the platform reports ready types, then
 * collects the result. The channels' need_req flag carries the state between waits: 0 means a
 * request is standing, 1 means the next wait must make one. peripheral_init sets the flags, so it
 * has to run before the first wait.
 */
#include <cstring>

#include "peripherals/peripheral/peripheral.h"
#include "peripherals/timers/timers.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
#include "platforms/terminal/terminfo/terminal_caps.h"
#include "utils/tracelog/tracelog.h"

namespace {

constexpr std::uint32_t kOpenedTypes = ASYNC_KEYBOARD | ASYNC_TOUCHSCREEN | ASYNC_MAGCARD | ASYNC_SMARTCARD;
// Timers are not opened by peripheral_init, but they do take part in the closing.
constexpr std::uint32_t kClosedTypes = kOpenedTypes | ASYNC_TIMERS;
constexpr int kPrinterNotAvailable = -34661;

bool in_mask(const async_per_obj* ch, std::uint32_t mask) { return (static_cast<std::uint32_t>(ch->type) & mask) != 0; }

// Withdraws the standing requests of the whole mask before the error is returned, so that a failed
// wait leaves none behind.
int fail(std::uint32_t mask, int err) {
  peripheral_cancel(mask);
  tracelog_post(2, trace_module_list::PERIPHERAL, "peripheral_wait: %d", err);
  return err;
}

// Request pass: 0, or the error after the mask was cancelled.
int request_all(std::uint32_t mask) {
  for (int i = 0; async_per_obj* ch = GetAsyncPerObj(i); ++i) {
    if (!in_mask(ch, mask) || ch->need_req == 0) continue;
    const int rc = ch->req(ch);
    if (rc == ASYNC_REQ_BUSY) {
      if (ch->cancel(ch) != 0) return fail(mask, PERIPHERAL_ERR_INTERNAL);
      ch->need_req = 1;
      // The loop's increment turns -1 into 0. Channels already requested have need_req at 0 and
      // are skipped on the new round.
      i = -1;  // from the first channel again
      continue;
    }
    if (rc < 0) return fail(mask, rc);
    ch->need_req = 0;
  }
  return 0;
}

// Keyboard and touch screen share one event source: a request left alone
// would swallow the other's next event.
void tidy_shared_source(std::uint32_t mask) {
  if ((mask & (ASYNC_KEYBOARD | ASYNC_TOUCHSCREEN)) != (ASYNC_KEYBOARD | ASYNC_TOUCHSCREEN)) return;
  async_per_obj* kb = GetAsyncPerObjByMask(ASYNC_KEYBOARD);
  async_per_obj* tch = GetAsyncPerObjByMask(ASYNC_TOUCHSCREEN);
  if (kb == nullptr || tch == nullptr) return;
  // If a touch was just delivered, its need_req is 1 while the keyboard's is still 0, so the
  // keyboard's request is cancelled. The other branch is the mirror case.
  if (kb->need_req == 0 && tch->need_req != 0) {
    kb->cancel(kb);
  } else if (tch->need_req == 0 && kb->need_req != 0) {
    tch->cancel(tch);
  }
}

}  // namespace

int peripheral_init(int disp) {
  if (terminal_has_printer() != 0) {
    const int rc = HmiPrinterOpen();
    // A printer that is not available does not stop the start-up: it is marked as disabled and the
    // rest is opened.
    if (rc == kPrinterNotAvailable) {
      terminal_printer_disable();
    } else if (rc != 0) {
      return rc;
    }
  }
  if (disp != 0) {
    if (const int rc = HmiDisplayOpen(terminal_has_touchscreen()); rc < 0) return rc;
  }
  for (int i = 0; async_per_obj* ch = GetAsyncPerObj(i); ++i) {
    if (!in_mask(ch, kOpenedTypes)) continue;
    if (const int rc = ch->open(ch); rc < 0) return rc;
  }
  // Covers every channel, timers included, so the first wait makes a fresh request for whatever
  // its mask selects.
  for (int i = 0; async_per_obj* ch = GetAsyncPerObj(i); ++i) ch->need_req = 1;
  return 0;
}

int peripheral_wait(std::uint32_t mask, std::uint32_t timeout, async_res* result) {
  std::memset(result, 0, sizeof *result);
  result->type = ASYNC_RES_NONE;
  // Keys typed while nobody listened for them come first, in their order.
  if ((mask & ASYNC_KEYBOARD) != 0 && async_take_held_key(result)) return 0;
  if (const int rc = request_all(mask); rc != 0) return rc;
  const std::int32_t r = AsyncResWait(mask, timeout);
  if (r < 0) return fail(mask, PERIPHERAL_ERR_INTERNAL);
  if (r == ASYNC_WAIT_TIMEOUT) {
    result->type = ASYNC_RES_TIMEOUT;
    return 0;
  }
  if (r != 0) {
    // The ready types sit above the low 8 bits: an answer of 0x200 means type mask 0x2.
    const auto types = static_cast<std::uint32_t>(r) >> 8;
    for (int i = 0; async_per_obj* ch = GetAsyncPerObj(i); ++i) {
      if (!in_mask(ch, types)) continue;
      const int rc = ch->get(ch, result);
      if (rc < 0) return fail(mask, rc);
      // KEEP ends the pass with the request still standing. RESULT ends it with the request used
      // up, while CONSUMED uses up the request but lets the loop go on to the next ready channel.
      if (rc == ASYNC_GET_KEEP) break;
      if (rc == ASYNC_GET_RESULT) {
        // A timer that ran out moves the timers on before the caller sees the timeout.
        if (ch->type == static_cast<int>(ASYNC_TIMERS) && result->type == ASYNC_RES_TIMEOUT) timers_step();
        ch->need_req = 1;
        break;
      }
      if (rc == ASYNC_GET_CONSUMED) ch->need_req = 1;
    }
  }
  tidy_shared_source(mask);
  return 0;
}

int peripheral_cancel(std::uint32_t mask) {
  for (int i = 0; async_per_obj* ch = GetAsyncPerObj(i); ++i) {
    // Only channels with a standing request are cancelled. need_req is not changed here, and a
    // failed cancel is not reported.
    if (in_mask(ch, mask) && ch->need_req == 0) ch->cancel(ch);
  }
  return 0;
}

int peripheral_close(int disp) {
  for (int i = 0; async_per_obj* ch = GetAsyncPerObj(i); ++i) {
    if (!in_mask(ch, kClosedTypes)) continue;
    // Timers are only cancelled, in keeping with their not being opened at start-up.
    if (ch->type == static_cast<int>(ASYNC_TIMERS)) {
      ch->cancel(ch);
    } else {
      ch->close(ch);
    }
  }
  // The display is closed only on request, the printer in either case.
  if (disp != 0) HmiDisplayClose();
  HmiPrinterClose();
  return 0;
}

int peripheral_final_close() { return peripheral_close(1); }
