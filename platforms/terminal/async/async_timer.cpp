// The timer channel: a platform timer ticking every 10 ticks while requested.
#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/terminal/async/async_channels.h"

// Runs one platform timer whose doreq flag is true while no timer is requested, so repeated
// requests do not start a second one.
int tmr_open(async_per_obj*) { return 0; }

void tmr_close(async_per_obj*) {}

int tmr_req(async_per_obj*) {
  auto& t = async_glob().timers;
  if (!t.doreq) return 0;  // already running
  t.doreq = false;
  const int rc = psyTimerEventEvery(10, EVENT_0, &t.id);
  if (rc == 0 || rc == RET_RUNNING) return ASYNC_PENDING;
  if (rc == ERR_BUSY) return ASYNC_REQ_BUSY;
  return 0;
}

int tmr_get(async_per_obj*, async_res* res) {
  res->type = ASYNC_RES_TIMEOUT;
  return ASYNC_GET_RESULT;
}

int tmr_cancel(async_per_obj* self) {
  auto& t = async_glob().timers;
  if (t.doreq) return 0;
  // A failed cancel returns before doreq changes, so the timer still counts as running and a later
  // cancel tries again.
  if (psyTimerCancel(t.id) != 0) return ASYNC_ERR;
  t.id = 0;
  t.doreq = true;
  self->need_req = 1;
  return 0;
}

std::uint32_t tmr_wait_mask(async_per_obj*) { return EVENT_0; }
