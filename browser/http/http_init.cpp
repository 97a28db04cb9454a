#include "browser/http/http_init.h"

#include "browser/http/cache.h"
#include "browser/http/cache_screens.h"
#include "browser/http/http_cache.h"
#include "browser/http/http_post.h"
#include "browser/tmlparse/page_cache.h"
#include "utils/tracelog/tracelog.h"

int http_init(int upgrade_flag) {
  page_cache_retrieve_link.install(http_retrieve_link);
  page_cache_uri2data.install(http_uri2data);
  page_cache_store_part.install(http_store_tml);
  page_cache_free_link_list.install(http_free_link_list);
  http_post_install_entries();
  // After an update the cache starts empty.
  if (upgrade_flag == 0 && cache_load() == 0) return 0;
  if (cache_init() == 0) return 0;
  TRACE(CACHE, "HTTP cache cannot be started");
  return HTTP_ERR_CACHE_DIR;
}

void http_fini() { cache_fini(); }
