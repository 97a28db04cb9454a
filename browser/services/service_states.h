// A service's subscription and activation states and the gateway's orders
// on them, shared by the service manager and the configuration manager,
// which reports the states to the gateway and hands its orders on.
#pragma once

enum subs_state : int { SRV_SU_SUBSCRIBED = 0, SRV_SU_SUSPENDED = 1, SRV_SU_UNSUBSCRIBED = 2 };
enum serv_state : int { SRV_ST_REGISTERED = 0, SRV_ST_DISABLED = 1, SRV_ST_ENABLED = 2 };

enum serv_op_type : int {
  SRV_OP_SUBSCRIBE = 0,
  SRV_OP_SUSPEND = 1,
  SRV_OP_UNSUBSCRIBE = 2,
  SRV_OP_REACTIVATE = 3,
  SRV_OP_ENABLE = 4,
  SRV_OP_DISABLE = 5,
  SRV_OP_RETIRE = 6,
  SRV_OP_MAX = 7,
};
