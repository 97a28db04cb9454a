// Dropping cached pages: a service's documents, and the idle page.
#pragma once

// Removes every non-permanent cached element of `service` (of every service
// when null). 0 or a negative code.
int http_serv_cache_purge(const char* service);

// Makes the cached "/vas/services/idle.tml" stale, so that it is fetched again.
void http_expire_idle_page();
