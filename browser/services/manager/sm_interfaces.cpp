// A service's interfaces and their declaration by the markup compiler.
#include <new>

#include "browser/services/manager/sm_internal.h"
#include "browser/services/service_interfaces.h"
#include "browser/services/service_state_query.h"
#include "browser/services/service_updates_query.h"

namespace {

// The pointer leads into the vector and lasts only until the list grows.
tml_ifc_parval* find_parval(std::vector<tml_ifc_parval>& list, std::string_view id) {
  for (tml_ifc_parval& p : list)
    if (p.id == id) return &p;
  return nullptr;
}

// The declaration names no service, so the interface goes to the active one; without one it is
// refused.
int add_to_active(const char* iid, const valref* root_scr) {
  service_info* active = sm_state().active;
  if (active == nullptr || iid == nullptr || root_scr == nullptr) return SRV_ERR_IFC_DECLARE;
  return sm_add_interface(*active, iid, *root_scr);
}

int add_param_to_active(const char* iid, const char* id, const char* name, int param_retval) {
  service_info* active = sm_state().active;
  if (active == nullptr) return SRV_ERR_IFC_DECLARE;
  return sm_add_interface_param(*active, iid, id, name, param_retval);
}

// Having no active service counts as nothing to save, not as an error.
int save_active() {
  service_info* active = sm_state().active;
  return active != nullptr ? sm_save_interfaces(*active) : 0;
}

}  // namespace

// The result points into the service's vector, so adding another interface can invalidate it.
tml_interface* sm_find_interface(service_info& service, std::string_view iid) {
  for (tml_interface& ifc : service.interfaces)
    if (ifc.id == iid) return &ifc;
  return nullptr;
}

int sm_add_interface(service_info& service, const char* iid, const valref& next) {
  try {
    // The new interface is built completely before the list is touched, so running out of memory
    // while copying leaves an older one intact. It starts with no parameters or return values: a
    // redeclaration must add them again.
    tml_interface ifc;
    ifc.id = iid;
    ifc.next = next;
    // A redeclaration (the document compiled again) replaces the old one in place.
    if (tml_interface* old = sm_find_interface(service, ifc.id))
      *old = std::move(ifc);
    else
      service.interfaces.push_back(std::move(ifc));
  } catch (const std::bad_alloc&) {
    return SRV_ERR_MEMORY;
  }
  return 0;
}

int sm_add_interface_param(service_info& service, const char* iid, const char* id, const char* name,
                           int param_retval) {
  // The interface has to be added before its parameters; an unknown `iid` is an error.
  tml_interface* ifc = iid != nullptr ? sm_find_interface(service, iid) : nullptr;
  if (ifc == nullptr || id == nullptr || name == nullptr) return SRV_ERR_IFC_DECLARE;
  std::vector<tml_ifc_parval>& list = param_retval == 0 ? ifc->params : ifc->retvals;
  try {
    // Declaring an id again only changes its variable and keeps its place in the list.
    if (tml_ifc_parval* old = find_parval(list, id))
      old->name = name;
    else
      list.push_back({id, name});
  } catch (const std::bad_alloc&) {
    return SRV_ERR_MEMORY;
  }
  return 0;
}

void sm_install_interface_entries() {
  const ServiceInterfaceEntries entries = service_interface_entries();
  entries.add.install(add_to_active);
  entries.add_param.install(add_param_to_active);
  entries.save.install(save_active);
  // An unknown id counts as not disabled.
  service_disabled_entry.install([](const char* id) {
    const service_info* s = sm_find_by_id(id);
    return s != nullptr && s->state == SRV_ST_DISABLED;
  });
  // The text belongs to the service's record, so it must not be used once that service is removed.
  service_name_entry.install([](const char* id) -> const char* {
    const service_info* s = sm_find_by_id(id);
    return s != nullptr ? s->name.c_str() : nullptr;
  });
  // Answers whether updates should be sent now and marks them as sent in the same step. An unknown
  // service gets true, with nothing recorded.
  service_claim_updates_entry.install([](const char* id) {
    service_info* s = sm_find_by_id(id);
    if (s == nullptr) return true;
    // Refuses only when updates were sent and no new synchronisation is due: attr 4 gives false,
    // while attr 6 gives true and becomes 4, so the next claim is refused.
    if ((s->attr & SRV_ATTR_SYNC_SENT) != 0 && (s->attr & SRV_ATTR_SYNC_DUE) == 0) return false;
    s->attr = static_cast<uint8_t>((s->attr | SRV_ATTR_SYNC_SENT) & ~SRV_ATTR_SYNC_DUE);
    return true;
  });
}
