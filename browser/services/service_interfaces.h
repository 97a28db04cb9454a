// How the markup compiler declares a document's interfaces for the active
// service. The service manager sits above the compiler, so these forward to
// entries that ServiceManagerInit installs; before that no service is active
// and the declarations are refused (-34408), saving does nothing.
#pragma once

#include "utils/common/entry.h"

struct valref;

// Declares (or replaces) the interface `iid` of the active service, started
// at `root_scr`. 0, -34408 (no active service) or -34405.
int ServiceAddInterface(const char* iid, const valref* root_scr);
// Adds a parameter (`param_retval` 0) or a return value (non-zero) named `id`
// in messages and kept in the variable `name`. 0 or -34408.
int ServiceAddInterfaceParam(const char* iid, const char* id, const char* name, int param_retval);
// Writes the active service's interfaces into "cvbr.sm.interfaces".
int ServiceSaveInterfaces();

struct ServiceInterfaceEntries {
  zuk::Entry<int(const char*, const valref*)>& add;
  zuk::Entry<int(const char*, const char*, const char*, int)>& add_param;
  zuk::Entry<int()>& save;
};
// The entries, for the manager to install.
ServiceInterfaceEntries service_interface_entries();
