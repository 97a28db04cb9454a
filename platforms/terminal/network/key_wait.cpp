// The key wait: a long network operation watches the keypad so that the
// user can cancel it with STOP, and ends when its time-out passes.
#include <algorithm>

#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/terminal/async/async_channels.h"
#include "platforms/terminal/async/async_per.h"
#include "platforms/terminal/network/gcl_connection.h"
#include "platforms/terminal/task_ident.h"
#include "utils/common/common_globals.h"
#include "utils/common/pw_error_codes.h"

namespace {

constexpr int kKwCancelled = -1;
constexpr std::uint32_t kMediaWaitTicks = 25;

// The red STOP key, as the keypad gives it: the browser's stop key, which
// pages name CANCEL. The code pages name STOP (137) is the correction key C,
// which is typed into the screen like a digit.
constexpr int kKeyStop = 136;

async_per_obj* keypad() { return GetAsyncPerObjByMask(ASYNC_KEYBOARD); }

// Keeps a key request outstanding on the keypad, when there is one.
void keypad_request() {
  async_per_obj* kb = keypad();
  if (!keyboard_priv().opened || kb->need_req == 0) return;
  if (kb->req(kb) == ASYNC_PENDING) kb->need_req = 0;
}

// The browser code of a key waiting on the keypad, or 0; never waits.
int keypad_read() {
  async_per_obj* kb = keypad();
  if (!keyboard_priv().opened) return 0;
  keypad_request();
  const std::int32_t r = AsyncResWait(ASYNC_KEYBOARD, 0xFFFFFFFF);
  if (r <= 0 || (r & (ASYNC_KEYBOARD << 8)) == 0) return 0;
  async_res res{};
  if (kb->get(kb, &res) != ASYNC_GET_RESULT) return 0;
  kb->need_req = 1;
  keypad_request();
  return res.data.key_codes[0];
}

// Whether the key waiting on the keypad is STOP. Any other key is kept for
// the browser's next wait on the screen that is shown; a new screen drops
// them (async_discard_keys), as it counts only the keys typed while it is
// shown.
bool keypad_stop() {
  const int key = keypad_read();
  if (key != kKeyStop && key != 0) async_hold_key(static_cast<std::uint8_t>(key));
  return key == kKeyStop;
}

// A STOP that an earlier wait of the same exchange kept when it ended (typed
// between two of its steps) cancels the next one rather than wait for the
// screen.
bool take_kept_stop() {
  auto& held = keyboard_priv().held;
  const auto stop = std::find(held.begin(), held.end(), kKeyStop);
  if (stop == held.end()) return false;
  held.erase(stop);
  return true;
}

bool on_main_task() {
  std::uint32_t id = 0;
  PsyTaskIdentThis(&id);
  return id == mainTaskID;
}

}  // namespace

int key_wait_start(std::uint32_t timeout) {
  auto& m = gcl_manager();
  m.kw_timeout = timeout;
  m.kw_start = psyGetTicks();
  return key_wait_restart();
}

int key_wait_progress(std::uint32_t timeout) {
  auto& m = gcl_manager();
  m.kw_start = psyGetTicks();
  if (timeout != 0) m.kw_timeout = timeout;
  return 0;
}

int key_wait_restart() {
  auto& m = gcl_manager();
  if (m.kw_running != 0) return key_wait_check(m.progress);
  m.kw_running = 1;
  if (keypad()->open(keypad()) != 0) return NT_ERR_KEY;
  if (take_kept_stop() || keypad_stop()) {
    m.kw_running = kKwCancelled;
    return 1;
  }
  return 0;
}

int key_wait_check(nt_progress_fn callback) {
  auto& m = gcl_manager();
  if (m.kw_running == kKwCancelled) return 1;
  if (m.kw_timeout != 0 && psyGetTicks() - m.kw_start > std::uint64_t{m.kw_timeout} * 100) return 2;
  if (!on_main_task()) return m.kw_timeout != 0 ? 0 : 2;
  if (callback != nullptr) callback();
  if (keypad_stop()) {
    m.kw_running = kKwCancelled;
    return 1;
  }
  return 0;
}

void key_wait_stop() {
  // The keyboard's cancel keeps the keys typed since the last look, STOP
  // too, which this wait no longer acts on: the next one takes it.
  if (keypad()->need_req == 0) keypad()->cancel(keypad());
  gcl_manager().kw_running = 0;
}

int media_key_wait() {
  const auto verdict = [](int rc) {
    if (rc == 1) return NT_ERR_KEYWAIT_CANCEL;
    if (rc == 2) return NT_ERR_KEYWAIT_TIMEOUT;
    return rc < 0 ? rc : 0;
  };
  if (const int rc = verdict(key_wait_check(gcl_manager().progress)); rc != 0) return rc;
  // Without a keypad there is nothing to watch between the connection's
  // steps.
  if (!keyboard_priv().opened) return 0;
  keypad_request();
  const std::int32_t r = AsyncResWait(ASYNC_KEYBOARD, kMediaWaitTicks);
  if (r < 0) return -14869;
  if (r == ASYNC_WAIT_TIMEOUT || r == 0) return 0;
  if ((r & (1 << 8)) != 0) return verdict(key_wait_check(gcl_manager().progress));
  return 1;  // a connection event
}
