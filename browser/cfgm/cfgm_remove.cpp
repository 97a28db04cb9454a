// Removal of what a service's configuration keeps.
#include "browser/cfgm/cfgm.h"
#include "browser/cfgm/cfgm_object.h"

int cfgm_remove(const char* sid) {
  for (const autoconfig_object* object : g_autoconfig_list) {
    if (const int rc = object->remove(sid); rc != 0) return rc;
  }
  return 0;
}
