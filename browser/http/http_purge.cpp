// Dropping cached pages.
#include "browser/http/http_purge.h"

#include <cstring>

#include "browser/http/cache.h"
#include "browser/http/cache_state.h"

int http_serv_cache_purge(const char* service) {
  for (auto& slot : cache_glob().slots) {
    cache_elem* e = slot.get();
    // Permanent elements stay even when their own service is purged.
    if (e == nullptr || e->is_permanent) continue;
    if (service != nullptr && std::strncmp(e->service_id, service, CACHE_SERVICE_ID_SIZE) != 0) continue;
    cache_remove(e, HTTP_ERR_NOT_CACHED);
  }
  return 0;
}

void http_expire_idle_page() {
  cache_elem* e = cache_find_by_uri(CACHE_IDLE_PAGE, CACHE_SYSTEM_SERVICE);
  if (e == nullptr) return;
  e->expires = 0;
  // Cleared first so that no bytes of the old tag remain behind a shorter one; the wrong tag then
  // keeps a refetch from matching the cached copy.
  std::memset(e->etag, 0, sizeof e->etag);
  std::memcpy(e->etag, CACHE_WRONG_ETAG, sizeof CACHE_WRONG_ETAG);
  (void)cache_desc_write(e->cache_id);
}
