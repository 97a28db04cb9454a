// The gateway's orders.
#include "browser/services/manager/sm_internal.h"

namespace {

// These orders may create a service that is not known yet; the others give SRV_ERR_NOT_FOUND for
// an unknown name.
bool registers(serv_op_type op) {
  return op == SRV_OP_SUBSCRIBE || op == SRV_OP_REACTIVATE || op == SRV_OP_ENABLE;
}

}  // namespace

int ServiceProcessCommand(const char* service_name, serv_op_type op, int sub_id, uint32_t startdate,
                          uint32_t enddate) {
  if (op < 0 || op >= SRV_OP_MAX) return SRV_ERR_RUNTIME;
  const std::string_view name = service_name != nullptr ? service_name : "";
  service_info* s = sm_find_by_name(name.substr(0, SRV_NAME_MAX));
  if (s == nullptr) {
    if (!registers(op)) return SRV_ERR_NOT_FOUND;
    auto created = sm_register(name);
    if (!created) return created.error();
    s = *created;
    s->subscription_id = static_cast<uint32_t>(sub_id);
  }
  // The order is filed before its window is tested. A suspension that starts tomorrow therefore
  // stays in `ops` while the subscription is left unchanged today.
  s->ops[op] = {1, {startdate, enddate}};
  const bool now = sm_is_now(s->ops[op].when) != 0;

  int rc = 0;
  bool removed = false;
  switch (op) {
    case SRV_OP_SUBSCRIBE:
      s->subscription = SRV_SU_SUBSCRIBED;
      s->subscription_id = static_cast<uint32_t>(sub_id);
      rc = sm_create_scope(*s);
      break;
    case SRV_OP_SUSPEND:
      if (now) s->subscription = SRV_SU_SUSPENDED;
      break;
    case SRV_OP_UNSUBSCRIBE:
    case SRV_OP_RETIRE:
      // After a successful removal `s` points to nothing; `removed` keeps the code below from
      // touching it.
      removed = sm_remove(s);
      break;
    case SRV_OP_REACTIVATE:
      // A reactivation is kept as a subscription. `op` changes with it, so that the clearing loop
      // below spares the entry just moved.
      s->ops[SRV_OP_SUBSCRIBE] = s->ops[SRV_OP_REACTIVATE];
      s->ops[SRV_OP_REACTIVATE] = {};
      s->subscription = SRV_SU_SUBSCRIBED;
      s->subscription_id = static_cast<uint32_t>(sub_id);
      rc = sm_create_scope(*s);
      op = SRV_OP_SUBSCRIBE;
      break;
    case SRV_OP_ENABLE:
      s->state = SRV_ST_ENABLED;
      rc = sm_create_scope(*s);
      break;
    case SRV_OP_DISABLE:
      if (now) s->state = SRV_ST_DISABLED;
      break;
    default:
      break;
  }
  if (rc != 0) return rc;
  if (!removed) {
    // The orders form two groups, SUBSCRIBE to REACTIVATE and ENABLE to RETIRE. A new order clears
    // the others of its own group only, so a subscription leaves a filed activation order alone.
    const int first = op <= SRV_OP_REACTIVATE ? SRV_OP_SUBSCRIBE : SRV_OP_ENABLE;
    const int last = op <= SRV_OP_REACTIVATE ? SRV_OP_REACTIVATE : SRV_OP_RETIRE;
    for (int i = first; i <= last; ++i)
      if (i != op) s->ops[i] = {};
  }
  return sm_save();
}
