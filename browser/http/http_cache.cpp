/*
 * Serves the markup compiler and the renderer from the page cache. An address is cleaned and
 * looked up in the current service, then its data file is read, whole or, for a TML page or an
 * image library, just the part its fragment names. A document that cannot be read has its file
 * closed and is marked loading. Fetch hooks, when set, take over a call before the cache is
 * touched, and the compiler reaches these functions through entries that must be installed first.
 */
#include "browser/http/http_cache.h"

#include <cstdlib>
#include <cstring>

#include "browser/http/cache.h"
#include "browser/http/cache_screens.h"
#include "browser/http/http_client.h"
#include "browser/services/services.h"
#include "utils/common/module_state.h"
#include "utils/common/url.h"
#include "utils/files/file_io.h"
#include "utils/tracelog/tracelog.h"

namespace {

http_fetch_hooks fetch_hooks;

const zuk::StateReset reset_fetch_hooks{"http_fetch_hooks", [] { fetch_hooks = {}; }};

// The element of the cleaned address in the current service.
cache_elem* element_of(const char* uri) {
  if (uri == nullptr) return nullptr;
  char clean[URL_MAX_LENGTH + 1];
  if (url_cleanup(uri, clean) != 0) return nullptr;
  // The same address can be cached for several services; only the current one's element is found.
  return cache_find_by_uri(clean, ServiceGetCurrent());
}

// The document's bytes (for a TML page or an image library, the named part).
int read_document(cache_elem* elem, const char* uri, uint8_t** data) {
  const uint32_t fd = cache_getfd(elem);
  if (fd == 0) return HTTP_ERR_NOT_CACHED;
  if (elem->content_type == CONTENT_TYPE_TML || elem->content_type == CONTENT_TYPE_IMAGELIB) {
    if (screen_desc_load(elem) != 0) return HTTP_ERR_NOT_CACHED;
    char name[URL_MAX_LENGTH + 1];
    // Without a usable fragment the name is empty, and screen_find then gives the first part.
    if (url_get_screen_interface_id(uri, name) < 0) name[0] = 0;
    // The length is compared with what is left after the offset, as offset plus length could wrap:
    // with el_size 1000 and offset 900, a length of 200 exceeds the remaining 100 and is refused.
    const cache_screen* screen = screen_find(elem->data.get(), name);
    // A record reaching past the data file is damage, not a part.
    if (screen == nullptr || screen->offset > elem->el_size || screen->length > elem->el_size - screen->offset)
      return HTTP_ERR_NOT_CACHED;
    void* buf = nullptr;
    // An empty part is a success of length 0 with null data, and needs no read.
    if (screen->length == 0) {
      *data = nullptr;
      return 0;
    }
    if (file_read_block(fd, &buf, screen->length, static_cast<int32_t>(screen->offset)) != 0) return HTTP_ERR_NOT_CACHED;
    *data = static_cast<uint8_t*>(buf);
    return static_cast<int>(screen->length);
  }
  void* buf = nullptr;
  uint32_t size = 0;
  if (file_read_fd(fd, &buf, &size) != 0) return HTTP_ERR_NOT_CACHED;
  *data = static_cast<uint8_t*>(buf);
  return static_cast<int>(size);
}

}  // namespace

http_fetch_hooks http_set_fetch_hooks(http_fetch_hooks hooks) {
  const http_fetch_hooks previous = fetch_hooks;
  fetch_hooks = hooks;
  return previous;
}

int http_retrieve_link(tml_resource_struct* link) {
  if (fetch_hooks.retrieve_link != nullptr) return fetch_hooks.retrieve_link(link);
  if (link == nullptr) return HTTP_ERR_NOT_CACHED;
  // The length is bounded by the array, so an href filling it without a terminator is not read
  // past its end.
  if ((url_classify({link->href, strnlen(link->href, sizeof link->href)}) & URL_EMBEDDED) != 0)
    return install_static_link(link);
  return http_do_retrieve_link(link);
}

int http_uri2data(const char* uri, uint8_t** data) {
  if (fetch_hooks.uri2data != nullptr) return fetch_hooks.uri2data(uri, data);
  if (data == nullptr) return HTTP_ERR_NOT_CACHED;
  *data = nullptr;
  TRACE(CACHE, "http_uri2data URI: %s", uri != nullptr ? uri : "");
  cache_elem* elem = element_of(uri);
  if (elem == nullptr) return HTTP_ERR_NOT_CACHED;
  const int rc = read_document(elem, uri, data);
  if (rc < 0) {
    // Fetched again next time.
    cache_closefd(elem);
    // The flag also makes cache_store refuse an empty reply for this element.
    elem->is_loading = true;
    return HTTP_ERR_NOT_CACHED;
  }
  return rc;
}

int http_is_cached(const char* uri, int validate) {
  const cache_elem* elem = element_of(uri);
  if (elem == nullptr) return 0;
  // The conditional applies to the whole "or": without validation a found element is enough.
  return validate == 0 || cache_validate(elem) == 0 ? 1 : 0;
}

void http_free_link_list(list_head* list) { tml_free_links(list); }

void http_cache_install_entries() {
  page_cache_retrieve_link.install(http_retrieve_link);
  page_cache_uri2data.install(http_uri2data);
  page_cache_store_part.install(http_store_tml);
  page_cache_free_link_list.install(http_free_link_list);
}
