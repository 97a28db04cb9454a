// Time windows and the state check.
#include "browser/services/manager/sm_internal.h"
#include "varlib/cast.h"
#include "varlib/varlib.h"

namespace {

// The two failures are kept apart, 1 for unreadable and a negative code for unconvertible, because
// sm_is_now answers them differently.
int read_terminal_now(uint32_t* now) {
  auto dt = VarlibRead(system_scope, "terminal.datetime");
  if (!dt || *dt == nullptr) return 1;
  int32_t value = 0;
  if (VarlibCastValue(&value, sizeof value, TML_VAR_INT, *dt, TML_VAR_DATE, nullptr) <= 0) return SRV_ERR_RUNTIME;
  *now = static_cast<uint32_t>(value);
  return 0;
}

bool op_now(const service_info& s, serv_op_type op) {
  // Any non-zero answer counts, so the negative code for an unconvertible clock puts the operation
  // inside its window.
  return s.ops[op].active != 0 && sm_is_now(s.ops[op].when) != 0;
}

}  // namespace

int sm_is_now(const dt_range& when) {
  uint32_t now = 0;
  const sm_now_reader reader = sm_state().now_reader;
  const int rc = reader != nullptr ? reader(&now) : read_terminal_now(&now);
  // Unreadable: not now. Unconvertible: the error, which callers take as now.
  if (rc == 1) return 0;
  if (rc != 0) return SRV_ERR_RUNTIME;
  // Both bounds are inclusive and 0 means no bound. For {100, 200} the times 100 and 200 give 1
  // and 201 gives 0; {100, 0} holds from 100 on.
  return (when.start == 0 || now >= when.start) && (when.end == 0 || now <= when.end) ? 1 : 0;
}

// Not a pure query: it moves the service between enabled and disabled, and between subscribed and
// suspended, as the windows open and close. A disabled service whose window has passed is enabled
// here and then goes on to the subscription check.
int ServiceCheckState(service_info* s) {
  if (s == nullptr) return SRV_ERR_NOT_RUNNABLE;
  switch (s->state) {
    case SRV_ST_DISABLED:
      if (op_now(*s, SRV_OP_DISABLE)) return SRV_ERR_NOT_RUNNABLE;
      s->state = SRV_ST_ENABLED;
      break;
    case SRV_ST_ENABLED:
      if (op_now(*s, SRV_OP_DISABLE)) {
        s->state = SRV_ST_DISABLED;
        return SRV_ERR_NOT_RUNNABLE;
      }
      break;
    default:
      return SRV_ERR_NOT_RUNNABLE;
  }
  switch (s->subscription) {
    case SRV_SU_SUBSCRIBED:
      if (op_now(*s, SRV_OP_SUSPEND)) {
        s->subscription = SRV_SU_SUSPENDED;
        return SRV_ERR_NOT_RUNNABLE;
      }
      break;
    case SRV_SU_SUSPENDED:
      if (op_now(*s, SRV_OP_SUSPEND)) return SRV_ERR_NOT_RUNNABLE;
      s->subscription = SRV_SU_SUBSCRIBED;
      break;
    default:
      return SRV_ERR_NOT_RUNNABLE;
  }
  // Even an enabled, subscribed service needs an active subscribe operation in its window. An
  // unreadable clock therefore makes every service not runnable.
  return op_now(*s, SRV_OP_SUBSCRIBE) ? 0 : SRV_ERR_NOT_RUNNABLE;
}
