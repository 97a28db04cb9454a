#include "browser/http/http_offline.h"

// Nothing is stored offline yet: no list to load, nothing to migrate or send.
int http_offline_init() { return 0; }

int http_offline_migrate() { return 0; }

int offline_update_start(cache_elem*, const char*, int) { return 0; }

void offline_update_finish() {}
