// What the configuration manager, below the manager, reaches of it: the
// services with their states and configuration ids, and the gateway's
// orders.
#include "browser/cfgm/cfgm_services.h"
#include "browser/services/manager/sm_internal.h"
#include "browser/services/services.h"

namespace {

void fill(const service_info& s, cfgm_service* out) {
  out->id = s.id;
  out->name = s.name;
  out->state = s.state;
  out->subscription = s.subscription;
  out->subscription_id = s.subscription_id;
  out->syst = s.syst;
  // The subscription state doubles as the index into `ops`, so the order reported is the one filed
  // under the current state. The two enumerations have to keep matching values.
  const serv_op& order = s.ops[s.subscription];
  out->order_active = order.active != 0;
  out->order_start = order.when.start;
  out->order_end = order.when.end;
  out->cfg_ids[static_cast<int>(cfgm_cfg::mag)] = s.magcard_cfg_id;
  out->cfg_ids[static_cast<int>(cfgm_cfg::icc)] = s.icc_cfg_id;
  out->cfg_ids[static_cast<int>(cfgm_cfg::hcl)] = s.hcl_cfg_id;
  out->cfg_ids[static_cast<int>(cfgm_cfg::varlib)] = s.varlib_cfg_id;
}

// The service `id`, or the active one: the one whose scope and files are
// current.
service_info* record_of(const char* id) {
  // With a null id and no current service the result is null, which the entries below report as
  // SRV_ERR_NO_RECORD.
  if (id == nullptr) id = ServiceGetCurrent();
  return id != nullptr ? sm_find_by_id(id) : nullptr;
}

uint32_t* cfg_id_of(service_info& s, cfgm_cfg which) {
  switch (which) {
    case cfgm_cfg::mag:
      return &s.magcard_cfg_id;
    case cfgm_cfg::icc:
      return &s.icc_cfg_id;
    case cfgm_cfg::hcl:
      return &s.hcl_cfg_id;
    case cfgm_cfg::varlib:
      return &s.varlib_cfg_id;
  }
  // A value matched by no case gives null, and the setter turns that into SRV_ERR_NO_RECORD.
  return nullptr;
}

}  // namespace

// The installed functions capture nothing and look the service up again on each call, so they keep
// no pointer to a service that may since have been removed.
void sm_install_cfgm_entries() {
  cfgm_service_get.install([](const char* id, cfgm_service* out) {
    const service_info* s = record_of(id);
    if (s == nullptr) return SRV_ERR_NO_RECORD;
    fill(*s, out);
    return 0;
  });
  cfgm_service_walk.install([](bool first, cfgm_service* out) {
    // Returns 1 with a filled record and 0 at the end. The position is the manager's single
    // cursor, so a walk must begin with `first` set.
    const service_info* s = ServiceInfo(first ? SRV_INFO_FIRST : SRV_INFO_NEXT);
    if (s == nullptr) return 0;
    fill(*s, out);
    return 1;
  });
  cfgm_service_set_cfg_id.install([](const char* id, cfgm_cfg which, uint32_t value) {
    service_info* s = record_of(id);
    uint32_t* field = s != nullptr ? cfg_id_of(*s, which) : nullptr;
    if (field == nullptr) return SRV_ERR_NO_RECORD;
    *field = value;
    // Only the record in memory has changed; the commit entry saves the list.
    return 0;
  });
  cfgm_service_commit.install(ServiceManagerCommit);
  cfgm_service_command.install(ServiceProcessCommand);
  cfgm_service_set_uri.install(ServiceSetURI);
}
