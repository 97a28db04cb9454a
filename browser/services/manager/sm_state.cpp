// The manager's record: the list, the active service, the walk cursor.
#include <cstdio>

#include "browser/services/manager/sm_internal.h"
#include "browser/services/services.h"
#include "utils/common/module_state.h"

namespace {

ServiceManagerState manager_state;

// Registers the reset under a name, so that the module's state can be brought back to its initial
// values from outside.
const zuk::StateReset reset_service_manager{"service_manager", [] { manager_state.reset(); }};

}  // namespace

// Pointers and cursor refer to list elements and must go with them. Null hooks bring back the real
// clock and the real scope opening.
void ServiceManagerState::reset() {
  list.clear();
  active = nullptr;
  prev = nullptr;
  cursor = list.end();
  now_reader = nullptr;
  scope_opener = nullptr;
}

ServiceManagerState& sm_state() { return manager_state; }

void sm_set_now_reader(sm_now_reader reader) { manager_state.now_reader = reader; }
void sm_set_scope_opener(sm_scope_opener opener) { manager_state.scope_opener = opener; }

// Exact comparison, first match from the front. The pointer leads to the live element, so changes
// through it change the list.
service_info* sm_find_by_name(std::string_view name) {
  for (service_info& s : manager_state.list)
    if (s.name == name) return &s;
  return nullptr;
}

service_info* sm_find_by_id(std::string_view id) {
  for (service_info& s : manager_state.list)
    if (s.id == id) return &s;
  return nullptr;
}
