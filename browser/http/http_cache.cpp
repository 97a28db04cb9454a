#include "browser/http/http_cache.h"

#include "utils/common/module_state.h"

namespace {

http_fetch_hooks fetch_hooks;

const zuk::StateReset reset_fetch_hooks{"http_fetch_hooks", [] { fetch_hooks = {}; }};

}  // namespace

http_fetch_hooks http_set_fetch_hooks(http_fetch_hooks hooks) {
  const http_fetch_hooks previous = fetch_hooks;
  fetch_hooks = hooks;
  return previous;
}

// The cache holds no document yet, so nothing can be fetched into it or read
// from it.

int http_retrieve_link(tml_resource_struct* link) {
  if (fetch_hooks.retrieve_link != nullptr) return fetch_hooks.retrieve_link(link);
  return HTTP_ERR_NOT_CACHED;
}

int http_uri2data(const char* uri, uint8_t** data) {
  if (fetch_hooks.uri2data != nullptr) return fetch_hooks.uri2data(uri, data);
  if (data != nullptr) *data = nullptr;
  return HTTP_ERR_NOT_CACHED;
}

void http_free_link_list(list_head* list) { tml_free_links(list); }
