/*
 * Defines the entries through which the compiler reaches the page cache, with the functions they
 * hold until the cache installs its own: fetching, reading and storing report an error, while
 * releasing a link list really frees it.
 */
#include "browser/tmlparse/page_cache.h"

#include "utils/common/container_of.h"

namespace {

int nothing_to_fetch(tml_resource_struct*) { return HTTP_ERR_NOT_CACHED; }

int nothing_cached(const char*, uint8_t** data) {
  // The output is cleared so that the caller is not left with an unset pointer; a null `data` is
  // accepted.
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

void tml_free_links(list_head* list) {
  while (!list_empty(list)) {
    list_head* node = list->next;
    // Unlinked before the delete, because the node lies inside the object being freed.
    list_del(node);
    delete ZUK_CONTAINER_OF(node, tml_resource_struct, list);
  }
}

zuk::Entry<void(list_head*)> page_cache_free_link_list{"http_free_link_list", tml_free_links,
                                                       zuk::EntryNeed::required};
