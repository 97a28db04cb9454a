// What the markup compiler needs of the page cache: fetching a document's
// linked style sheets, reading cached data, and registering the parts of a
// document being stored. The cache lies above the compiler (it compiles the
// documents it stores), so it installs these entries at power-on
// (http_init); before that no document is cached.
#pragma once

#include <cstdint>

#include "utils/common/entry.h"
#include "utils/common/list.h"
#include "utils/common/url.h"

struct cache_elem;

// The cache holds nothing for the address.
inline constexpr int32_t HTTP_ERR_NOT_CACHED = -32402;
// A part cannot be registered: the element's table cannot grow.
inline constexpr int32_t HTTP_ERR_MEMORY = -32400;

// Kinds of linked resource (`rev`).
inline constexpr uint8_t HTTP_LINK_STYLESHEET = 1;
inline constexpr uint8_t HTTP_LINK_TML = 2;
inline constexpr uint8_t HTTP_LINK_IMAGE_LIB = 3;
inline constexpr uint8_t HTTP_LINK_UNKNOWN = 255;

// One resource to fetch. Callers allocate it zero-filled and fill `href`.
struct tml_resource_struct {
  list_head list;                  // node of the caller's list
  list_head list2;                 // node used by the fetcher
  char href[URL_MAX_LENGTH] = {};  // the address, zero-terminated, at most 127 characters
  uint8_t rev = 0;                 // HTTP_LINK_*; 0 from the renderer
  int ref = 0;                     // the cache's own reference; 0 from the renderer
};

// http_retrieve_link: fetches one linked document into the cache.
extern zuk::Entry<int(tml_resource_struct* link)> page_cache_retrieve_link;
// http_uri2data: a malloc'ed copy of the cached data of an address.
extern zuk::Entry<int(const char* uri, uint8_t** data)> page_cache_uri2data;
// http_store_tml: registers a named part of the element being stored.
extern zuk::Entry<int(cache_elem* elem, const char* scr_name, const void* buf, uint32_t len)>
    page_cache_store_part;

// Frees every link of a list built by the compiler (each allocated with new).
void tml_free_links(list_head* list);
// http_free_link_list: the cache's release of a link list; before power-on
// the links are simply freed.
extern zuk::Entry<void(list_head* list)> page_cache_free_link_list;
