// The page cache as the markup compiler and the renderer reach it: linked
// resources to fetch, and the cached data of an address.
#pragma once

#include <cstdint>

#include "browser/tmlparse/page_cache.h"

// Fetches one linked document (a style sheet) into the cache; an embedded
// address is installed from the embedded files instead. 0 or a negative code.
int http_retrieve_link(tml_resource_struct* link);

// The current service's cached data of `uri` (without its fragment; for a TML
// document the compiled screen the fragment names). Hands over a copy in
// *data, allocated with std::malloc for the caller to std::free, and returns
// its length (0 allowed; *data may then be null). A negative code when the
// address is not cached or cannot be read (HTTP_ERR_NOT_CACHED; a document
// that cannot be read is marked loading, to be fetched again).
int http_uri2data(const char* uri, uint8_t** data);

// 1 when the cleaned address has an element in the current service and,
// with `validate`, the element can be used as it is; else 0.
int http_is_cached(const char* uri, int validate);

// Answers that replace the cache's, for tests of its callers: a null member
// leaves that call to the cache.
struct http_fetch_hooks {
  int (*retrieve_link)(tml_resource_struct* link) = nullptr;
  int (*uri2data)(const char* uri, uint8_t** data) = nullptr;
};

// Installs `hooks` and returns the previous ones.
http_fetch_hooks http_set_fetch_hooks(http_fetch_hooks hooks);

// Removes and frees every record of a link list.
void http_free_link_list(list_head* list);

// Gives the compiler its entries into the page cache (at power-on, from
// http_init).
void http_cache_install_entries();
