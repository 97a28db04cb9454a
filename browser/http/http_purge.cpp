// Dropping cached pages.
#include "browser/http/http_purge.h"

// The cache keeps no elements yet: nothing to remove or expire.
int http_serv_cache_purge(const char*) { return 0; }

void http_expire_idle_page() {}
