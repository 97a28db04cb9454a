// Registering and removing services.
#include <cstdio>
#include <new>

#include "browser/cfgm/cfgm.h"
#include "browser/http/http_purge.h"
#include "browser/services/manager/sm_internal.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"

namespace {

std::string hex_id(std::size_t n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(n));
  return buf;
}

// The count of services names the new one; after a removal that id can still
// be taken, and two services would then share a scope.
std::string free_id() {
  std::string id = hex_id(sm_state().list.size());
  for (std::size_t n = 1; sm_find_by_id(id) != nullptr && n <= 0xFFFF; ++n) id = hex_id(n);
  return id;
}

}  // namespace

zuk::Result<service_info*> sm_register(std::string_view name) {
  ServiceManagerState& st = sm_state();
  try {
    service_info service;
    service.name = std::string(name.substr(0, SRV_NAME_MAX));
    if (service.name == "SYSTEM") {
      service.id = VARLIB_SYSTEM_SERVICE;
      service.syst = true;
    } else {
      service.id = free_id();
      // A registration lost to a power cut before the list was committed can
      // leave a scope under this id: the new service must not inherit it.
      if (VarlibRemoveScope(service.id.c_str()) < 0) return zuk::Error{SRV_ERR_SCOPE_CREATE};
    }
    st.list.push_front(std::move(service));
  } catch (const std::bad_alloc&) {
    return zuk::Error{SRV_ERR_MEMORY};
  }
  return &st.list.front();
}

bool sm_remove(service_info* service) {
  ServiceManagerState& st = sm_state();
  if (service == st.active) return false;
  if (http_serv_cache_purge(service->id.c_str()) != 0) return false;
  if (cfgm_remove(service->id.c_str()) != 0) return false;
  if (VarlibRemoveScope(service->id.c_str()) != 0) return false;
  if (st.prev == service) st.prev = nullptr;
  for (auto it = st.list.begin(); it != st.list.end(); ++it) {
    if (&*it != service) continue;
    if (st.cursor == it) st.cursor = st.list.end();
    st.list.erase(it);
    break;
  }
  return true;
}

int sm_create_scope(const service_info& service) {
  auto scope = VarlibCreateScope(service.id.c_str());
  if (!scope || VarlibCommit(*scope) < 0) {
    TRACE(MAIN_APP, "Problem to create scope %s.\n", service.id.c_str());
    return SRV_ERR_SCOPE_CREATE;
  }
  return 0;
}
