// Removal of a service's configuration tables.
#include "browser/cfgm/cfgm.h"

// No table kind is kept yet, so a service has nothing to remove.
int cfgm_remove(const char*) { return 0; }
