// The service manager keeps no interfaces yet: declarations are accepted and
// there is nothing to store.
#include "browser/services/services_interfaces.h"

int ServiceAddInterface(const char*, const valref*) { return 0; }

int ServiceAddInterfaceParam(const char*, const char*, const char*, int) { return 0; }

int ServiceSaveInterfaces() { return 0; }
