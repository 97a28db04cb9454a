// Interfaces that a service's pages declare for other services to call.
#pragma once

struct valref;

// Adds the interface `iid` whose first screen is `root_scr` to the service
// being configured. 0 or a negative code.
int ServiceAddInterface(const char* iid, const valref* root_scr);
// Adds a parameter (`param_retval` 0) or a return value (1) named `id`, kept
// in the variable `name`, to the interface `iid`. 0 or a negative code.
int ServiceAddInterfaceParam(const char* iid, const char* id, const char* name, int param_retval);
// Stores the current service's interfaces; 0 when no service is current.
int ServiceSaveInterfaces();
