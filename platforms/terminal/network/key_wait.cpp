// The key wait: a long network operation watches the keypad so that the
// user can cancel it with STOP, and ends when its time-out passes.
#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/terminal/async/async_keypad.h"
#include "platforms/terminal/network/gcl_connection.h"
#include "platforms/terminal/task_ident.h"
#include "utils/common/common_globals.h"
#include "utils/common/pw_error_codes.h"

namespace {

constexpr int kKwCancelled = -1;
constexpr std::uint32_t kMediaWaitTicks = 25;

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
  if (AsyncKeypadOpen() != 0) return NT_ERR_KEY;
  if (AsyncKeypadPoll() == KEY_STOP) {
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
  if (AsyncKeypadPoll() == KEY_STOP) {
    m.kw_running = kKwCancelled;
    return 1;
  }
  return 0;
}

void key_wait_stop() {
  AsyncKeypadClose();
  gcl_manager().kw_running = 0;
}

int media_key_wait() {
  const auto verdict = [](int rc) {
    if (rc == 1) return NT_ERR_KEYWAIT_CANCEL;
    if (rc == 2) return NT_ERR_KEYWAIT_TIMEOUT;
    return rc < 0 ? rc : 0;
  };
  if (const int rc = verdict(key_wait_check(gcl_manager().progress)); rc != 0) return rc;
  const std::int32_t r = AsyncKeypadResWait(kMediaWaitTicks);
  if (r < 0) return -14869;
  if (r == static_cast<std::int32_t>(ASYNC_RES_WAIT_TIMEOUT)) return 0;
  if ((r & (1 << 8)) != 0) return verdict(key_wait_check(gcl_manager().progress));
  return 1;  // a connection event
}
