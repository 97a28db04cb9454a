#include "browser/tmlparse/page_cache.h"

namespace {

int nothing_to_fetch(tml_resource_struct*) { return HTTP_ERR_NOT_CACHED; }

int nothing_cached(const char*, uint8_t** data) {
  if (data != nullptr) *data = nullptr;
  return HTTP_ERR_NOT_CACHED;
}

int nowhere_to_store(cache_elem*, const char*, const void*, uint32_t) { return HTTP_ERR_MEMORY; }

}  // namespace

zuk::Entry<int(tml_resource_struct*)> page_cache_retrieve_link{"http_retrieve_link", nothing_to_fetch,
                                                                zuk::EntryNeed::required};
zuk::Entry<int(const char*, uint8_t**)> page_cache_uri2data{"http_uri2data", nothing_cached,
                                                             zuk::EntryNeed::required};
zuk::Entry<int(cache_elem*, const char*, const void*, uint32_t)> page_cache_store_part{
    "http_store_tml", nowhere_to_store, zuk::EntryNeed::required};
