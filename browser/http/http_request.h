// The request pipeline as the cache uses it: sending a refresh of one
// element, and the list of linked resources of the session.
#pragma once

#include "browser/http/cache_elem.h"
#include "utils/common/list.h"

// Can't connect to the gateway.
inline constexpr int32_t HTTP_ERR_CONNECT = -32401;

// Requests `elem` again unless a request for it is outstanding; sets
// `is_requested`. Sent in the open gateway connection unless a test sender
// is installed.
int cache_send_update(cache_elem* elem);

// Test seam: the sender of refresh requests (null: the gateway connection); returns the previous one.
using cache_request_sender = int (*)(cache_elem* elem);
cache_request_sender http_set_cache_sender(cache_request_sender sender);

// The linked resources the HTTP client fetches after the page
// (tml_resource_struct items).
list_head* http_links_list();
