// Stored offline posts as the request pipeline drives them: loading the
// list at power-on, the upgrade of an old store, the requestor that sends
// them before a page, and the end of a connection.
#pragma once

#include "browser/http/cache_elem.h"

// Lists the posts stored in "posts". 0 or a negative code.
int http_offline_init();
// Rewrites a store of an older version after an upgrade. 0 or a negative code.
int http_offline_migrate();
// The requestor of mask 1: queues the stored posts of `service` (all when
// null). 0 or the first failure.
int offline_update_start(cache_elem* elem, const char* service, int bypass);
// Compresses the store when posts were sent in the connection.
void offline_update_finish();
