// Look-ups and the small setters of the service list.
#include <cstring>

#include "browser/services/manager/sm_internal.h"

// A null id is treated like an unknown one. The pointer leads into the manager's list, so it must
// not be kept past the removal of that service.
zuk::Result<service_info*> ServiceGetInfo(const char* id) {
  service_info* s = id != nullptr ? sm_find_by_id(id) : nullptr;
  if (s == nullptr) return zuk::Error{SRV_ERR_NOT_FOUND};
  return s;
}

zuk::Result<service_info*> ServiceNameGetInfo(const char* name) {
  service_info* s = name != nullptr ? sm_find_by_name(name) : nullptr;
  if (s == nullptr) return zuk::Error{SRV_ERR_NOT_FOUND};
  return s;
}

// Walks the list with the shared cursor, so two walks cannot be interleaved. For a list A, B:
// first gives A, next gives B, and each further next gives null. Any other id, null included,
// returns the active service and leaves the cursor alone.
service_info* ServiceInfo(const char* id) {
  ServiceManagerState& st = sm_state();
  if (id != nullptr && std::strcmp(id, SRV_INFO_FIRST) == 0) {
    st.cursor = st.list.begin();
  } else if (id != nullptr && std::strcmp(id, SRV_INFO_NEXT) == 0) {
    // The cursor stays at the end once there. sm_remove also puts it there when it erases the
    // element under it, which ends the walk.
    if (st.cursor != st.list.end()) ++st.cursor;
  } else {
    return st.active;
  }
  return st.cursor != st.list.end() ? &*st.cursor : nullptr;
}

// Type 0 counts the whole list; any other value leaves out system services.
uint32_t ServiceGetNb(uint8_t type) {
  uint32_t n = 0;
  for (const service_info& s : sm_state().list)
    if (type == 0 || !s.syst) ++n;
  return n;
}

// The text belongs to the list element and is gone once the service is removed.
zuk::Result<const char*> ServiceGetId(const char* name) {
  auto s = ServiceNameGetInfo(name);
  if (!s) return zuk::Error{s.error()};
  return (*s)->id.c_str();
}

zuk::Result<const char*> ServiceGetName(const char* id) {
  if (id == nullptr) return "SYSTEM";
  auto s = ServiceGetInfo(id);
  if (!s) return zuk::Error{s.error()};
  return (*s)->name.c_str();
}

// A null address clears the stored one, and a longer one is cut to SRV_URI_MAX so that it fits its
// record field. Only the list in memory changes.
int ServiceSetURI(const char* name, const char* uri) {
  auto s = ServiceNameGetInfo(name);
  if (!s) return s.error();
  const std::string_view text = uri != nullptr ? uri : "";
  (*s)->uri = std::string(text.substr(0, SRV_URI_MAX));
  return 0;
}

// With no active service the answer is also 1.
int ServiceIsSystem() {
  const service_info* active = sm_state().active;
  return active == nullptr || active->syst ? 1 : 0;
}

namespace {

const service_info* active_or_none() { return sm_state().active; }

}  // namespace

// 0 stands both for no active service and for an id that was never set or was cleared by
// ServiceManagerResetCfg.
int ServiceGetMagCardId() {
  const service_info* s = active_or_none();
  return s != nullptr ? static_cast<int>(s->magcard_cfg_id) : 0;
}

int ServiceGetIccId() {
  const service_info* s = active_or_none();
  return s != nullptr ? static_cast<int>(s->icc_cfg_id) : 0;
}

int ServiceGetHclId() {
  const service_info* s = active_or_none();
  return s != nullptr ? static_cast<int>(s->hcl_cfg_id) : 0;
}
