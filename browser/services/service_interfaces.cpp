// The interface declarations' entries and their behaviour before the manager
// is up.
#include "browser/services/service_interfaces.h"

#include "browser/services/service_errors.h"

namespace {

// The lambda is the answer until the manager installs its own function: a declaration without a
// manager is an error.
zuk::Entry<int(const char*, const valref*)> add_interface_entry{
    "ServiceAddInterface", [](const char*, const valref*) { return int{SRV_ERR_IFC_DECLARE}; }};
zuk::Entry<int(const char*, const char*, const char*, int)> add_interface_param_entry{
    "ServiceAddInterfaceParam",
    [](const char*, const char*, const char*, int) { return int{SRV_ERR_IFC_DECLARE}; }};
// Saving defaults to success, unlike the two declarations, since nothing can have been declared
// yet.
zuk::Entry<int()> save_interfaces_entry{"ServiceSaveInterfaces", [] { return 0; }};

}  // namespace

int ServiceAddInterface(const char* iid, const valref* root_scr) { return add_interface_entry(iid, root_scr); }

int ServiceAddInterfaceParam(const char* iid, const char* id, const char* name, int param_retval) {
  return add_interface_param_entry(iid, id, name, param_retval);
}

int ServiceSaveInterfaces() { return save_interfaces_entry(); }

// Hands out references to the entries themselves, so what the manager installs through them is
// what the forwarding functions above call.
ServiceInterfaceEntries service_interface_entries() {
  return {add_interface_entry, add_interface_param_entry, save_interfaces_entry};
}
