// Switching the active service and its scope.
#include "browser/services/manager/sm_internal.h"
#include "browser/services/services.h"
#include "utils/common/url.h"
#include "varlib/varlib.h"

int sm_open_scope(const char* id) {
  const sm_scope_opener opener = sm_state().scope_opener;
  return opener != nullptr ? opener(id) : VarlibOpenScope(id);
}

// The state check comes first, so a refused target leaves scopes and active service untouched.
// `active`, `prev` and the current id change only after the scope calls have succeeded.
int sm_change_service(service_info* target) {
  ServiceManagerState& st = sm_state();
  if (const int rc = ServiceCheckState(target); rc != 0) return rc;
  // The system scope is neither closed nor opened by a switch; only the scopes of other services
  // are.
  if (st.active != nullptr && !st.active->syst && VarlibCloseScope(st.active->id.c_str()) < 0)
    return SRV_ERR_VARLIB;
  if (!target->syst && sm_open_scope(target->id.c_str()) < 0) return SRV_ERR_VARLIB;
  st.prev = st.active;
  st.active = target;
  service_set_current_id(target->id.c_str());
  return 0;
}

namespace {

bool is_system_address(const char* uri) {
  if (uri == nullptr || uri[0] == '\0') return true;
  const int cls = url_classify(uri);
  return cls == URL_CLASS_EMB || (cls & URL_GATEWAY_SERVICE) != 0;
}

}  // namespace

// Returns 0 when no switch was needed, 1 after a switch, 2 after a switch away from a service left
// for the first time, or a negative code.
int ServiceNext(const char* name, char* uri) {
  ServiceManagerState& st = sm_state();
  if (st.active == nullptr) return SRV_ERR_RUNTIME;
  const bool system_address = is_system_address(uri);
  // Only a change between system and non-system addresses switches. If the kinds agree, `name` is
  // ignored and the active service is just checked again.
  if (st.active->syst == system_address) return ServiceCheckState(st.active);
  service_info* target = system_address ? sm_find_by_name("SYSTEM") : sm_find_by_name(name != nullptr ? name : "");
  if (target == nullptr) return SRV_ERR_NOT_FOUND;
  // Taken before the switch, which overwrites `active`.
  service_info* left = st.active;
  if (const int rc = sm_change_service(target); rc != 0) return rc;
  if ((left->attr & SRV_ATTR_VISITED) == 0) {
    left->attr |= SRV_ATTR_VISITED;
    sm_save();
    return 2;
  }
  return 1;
}

void ServiceSet(const char* name) {
  if (service_info* s = sm_find_by_name(name != nullptr ? name : "")) sm_change_service(s);
}

// The switch records the service it leaves as previous, so a second call goes back again.
void ServiceRestore() {
  if (service_info* s = sm_state().prev) sm_change_service(s);
}
