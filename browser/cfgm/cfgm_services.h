// What the configuration manager needs of the service manager, which lies
// above it: the services with their states and configuration ids, writing
// an applied id, saving the list, and the gateway's orders. The manager
// installs the entries when it starts (ServiceManagerInit); before that
// there is no service.
#pragma once

#include <cstdint>
#include <string>

#include "browser/services/service_states.h"
#include "utils/common/entry.h"

// The four configuration ids of a service record.
enum class cfgm_cfg : uint8_t { mag = 0, icc = 1, hcl = 2, varlib = 3 };
inline constexpr int CFGM_CFG_KINDS = 4;

// One service as the configuration manager sees it.
struct cfgm_service {
  std::string id;
  std::string name;
  serv_state state = SRV_ST_REGISTERED;
  subs_state subscription = SRV_SU_SUBSCRIBED;
  uint32_t subscription_id = 0;
  bool syst = false;
  // The order recorded for the subscription state, and its window.
  bool order_active = false;
  uint32_t order_start = 0;
  uint32_t order_end = 0;
  uint32_t cfg_ids[CFGM_CFG_KINDS] = {};

  uint32_t cfg_id(cfgm_cfg which) const { return cfg_ids[static_cast<int>(which)]; }
};

// The service `id` (null: the active one) into *out: 0, or -34406.
extern zuk::Entry<int(const char* id, cfgm_service* out)> cfgm_service_get;
// The walk over every service in the manager's order, from the first when
// `first`: 1 with *out filled, 0 past the last.
extern zuk::Entry<int(bool first, cfgm_service* out)> cfgm_service_walk;
// Writes one configuration id of the service `id` (null: the active one):
// 0, or -34406.
extern zuk::Entry<int(const char* id, cfgm_cfg which, uint32_t value)> cfgm_service_set_cfg_id;
// ServiceManagerCommit: saves the list, with `force_scope` committing the
// system scope.
extern zuk::Entry<int(int force_scope)> cfgm_service_commit;
// ServiceProcessCommand: one order of the gateway for the service `name`.
extern zuk::Entry<int(const char* name, serv_op_type op, int sub_id, uint32_t start, uint32_t end)>
    cfgm_service_command;
// ServiceSetURI: the start address of the service `name`.
extern zuk::Entry<int(const char* name, const char* uri)> cfgm_service_set_uri;
