// Power-on, saving, commit and close of the service list.
#include <limits>
#include <new>

#include "browser/http/http_purge.h"
#include "browser/services/manager/sm_internal.h"
#include "browser/services/services.h"
#include "varlib/varlib.h"

namespace {

// sm_save writes and load_list reads this variable, so both must keep using the same name and the
// same record format.
constexpr const char* kCfgVar = "cvbr.sm.cfg";
constexpr const char* kInterfacesVar = "cvbr.sm.interfaces";
constexpr int kCfgPerms = VAR_PERM_OWNER_READ | VAR_PERM_OWNER_WRITE;
constexpr int kInterfacesPerms = VAR_PERM_MASK & 31;

// The active and previous pointers and the cursor all point into the list, so they have to be
// dropped together with it. The id kept by service_set_current_id is separate state, which is why
// callers clear that as well.
void clear_list() {
  ServiceManagerState& st = sm_state();
  st.list.clear();
  st.active = nullptr;
  st.prev = nullptr;
  st.cursor = st.list.end();
}

int load_list() {
  auto value = VarlibRead(system_scope, kCfgVar);
  if (!value) return SRV_ERR_INIT;
  const auto* opaque = static_cast<const tml_opaque*>(*value);
  // An empty or absent value is a valid start and gives 0 with an empty list; ServiceManagerInit
  // then registers SYSTEM.
  if (opaque == nullptr || opaque->length == 0 || opaque->bytes == nullptr) return 0;
  std::vector<service_info> records = sm_read_records({opaque->bytes, opaque->length});
  ServiceManagerState& st = sm_state();
  for (service_info& record : records) {
    // The record is moved into the list first, because sm_load_interfaces must work on the element
    // that stays, not on the temporary vector entry.
    st.list.push_front(std::move(record));
    if (const int rc = sm_load_interfaces(st.list.front()); rc != 0) return rc;
  }
  return 0;
}

void register_system() {
  auto system = sm_register("SYSTEM");
  if (!system) return;
  service_info& s = **system;
  s.state = SRV_ST_ENABLED;
  s.subscription = SRV_SU_SUBSCRIBED;
  // A window of {0, 0} has no bounds, so sm_is_now accepts any time it can read. ServiceCheckState
  // needs the subscribe operation active, or SYSTEM could not be switched to.
  s.ops[SRV_OP_SUBSCRIBE] = {1, {0, 0}};
  s.ops[SRV_OP_ENABLE] = {1, {0, 0}};
}

}  // namespace

// A non-zero `blank` skips the stored list, so the manager starts with SYSTEM alone. The entries
// are installed before loading, and SYSTEM becomes active only once its scope has opened; on an
// earlier error no service is active.
int ServiceManagerInit(int blank) {
  clear_list();
  service_set_current_id(nullptr);
  sm_install_interface_entries();
  sm_install_cfgm_entries();
  if (blank == 0) {
    if (const int rc = load_list(); rc != 0) return rc;
  }
  ServiceManagerState& st = sm_state();
  if (st.list.empty()) register_system();
  service_info* system = sm_find_by_name("SYSTEM");
  if (system == nullptr || VarlibOpenScope(system->id.c_str()) < 0) return SRV_ERR_INIT;
  st.active = system;
  service_set_current_id(system->id.c_str());
  return 0;
}

// The list is serialised and checked in full before the write, so a failure on the way leaves the
// stored value as it was. An empty list writes nothing and counts as success.
int sm_save() {
  ServiceManagerState& st = sm_state();
  if (st.list.empty()) return 0;
  std::vector<uint8_t> bytes;
  try {
    // SM_RECORD_MAX is the longest a record can get, so this one allocation is enough for the
    // whole list.
    bytes.reserve(SM_RECORD_MAX * st.list.size());
    for (const service_info& s : st.list) sm_write_record(s, bytes);
  } catch (const std::bad_alloc&) {
    return SRV_ERR_MEMORY;
  }
  // The length field holds 16 bits: a longer list would be cut on reading.
  if (bytes.size() > std::numeric_limits<uint16_t>::max()) return SRV_ERR_RUNTIME;
  if (st.active != nullptr) {
    const int rc = sm_open_scope(st.active->id.c_str());
    if (rc < 0) return SRV_ERR_RUNTIME;
    if (rc > 0) return SRV_ERR_IFC_DESERIALIZE;
  }
  const tml_opaque value{static_cast<uint16_t>(bytes.size()), bytes.data()};
  if (VarlibWrite(system_scope, kCfgVar, &value) < 0) return SRV_ERR_RUNTIME;
  return 0;
}

// The variables are added to the system scope first, since sm_save writes one of them. With
// `force_scope` 0 the values are written but the scope is not committed here.
int ServiceManagerCommit(int force_scope) {
  if (VarlibAddToScope(system_scope, kCfgVar, TML_VAR_OPAQUE, nullptr, TML_VAR_OPAQUE, kCfgPerms,
                       VAR_CLASS_PERSISTENT, nullptr) < 0 ||
      VarlibAddToScope(system_scope, kInterfacesVar, TML_VAR_OPAQUE, nullptr, TML_VAR_OPAQUE, kInterfacesPerms,
                       VAR_CLASS_PERSISTENT, nullptr) < 0)
    return SRV_ERR_INIT;
  if (const int rc = sm_save(); rc != 0) return rc;
  if (force_scope != 0 && VarlibCommit(system_scope) < 0) return SRV_ERR_INIT;
  return 0;
}

int ServiceManagerClose() {
  clear_list();
  service_set_current_id(nullptr);
  return 0;
}

// Sets SYSTEM active directly, unlike sm_change_service: no state check, no scope opened or
// closed, and the previous service stays as it was.
int ServiceManagerReset() {
  service_info* system = sm_find_by_name("SYSTEM");
  if (system == nullptr) return SRV_ERR_NOT_FOUND;
  sm_state().active = system;
  service_set_current_id(system->id.c_str());
  return 0;
}

int ServiceManagerResetCfg() {
  for (service_info& s : sm_state().list) {
    s.magcard_cfg_id = s.icc_cfg_id = s.hcl_cfg_id = s.varlib_cfg_id = 0;
    s.cfg_check = false;
  }
  return 0;
}

int ServiceManagerSync() {
  // The bit is or-ed in so that other marks, such as SRV_ATTR_VISITED, survive. It reaches storage
  // with the next sm_save.
  for (service_info& s : sm_state().list) s.attr |= SRV_ATTR_SYNC_DUE;
  return 0;
}

// Runs only while a system service is active; otherwise it does nothing and returns 0. A service
// that sm_remove cannot remove stays in the list, and the loop goes on with the next.
int ServiceManagerPurge() {
  ServiceManagerState& st = sm_state();
  if (st.active == nullptr || !st.active->syst) return 0;
  for (auto it = st.list.begin(); it != st.list.end();) {
    // The iterator moves on before the call, because sm_remove erases the element and would leave
    // it dangling.
    service_info* s = &*it++;
    if (!s->syst) sm_remove(s);
  }
  http_expire_idle_page();
  return ServiceManagerSync();
}
