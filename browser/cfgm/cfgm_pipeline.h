// What the configuration manager needs of the request pipeline, which lies
// above it: a request body encoded as a post and queued in the open
// connection with its reply callbacks, and the replies processed at once.
// http_init installs the entries; before that nothing is queued.
#pragma once

#include <cstdint>

#include "utils/common/entry.h"

// A reply's content and the request's data; a failed reply's code.
using cfgm_reply_fn = int (*)(uint8_t* content, uint32_t len, void* data);
using cfgm_error_fn = int (*)(int code, void* data);

// Encodes `size` bytes at `body` (a buffer of the post allocator, with room
// for the header before it) as a post to `uri` for the service `service_id`
// with `content_type`, and queues it with its callbacks and `data`. 0 or a
// negative code.
extern zuk::Entry<int(const char* uri, const char* service_id, const char* content_type, uint8_t* body,
                      uint32_t size, cfgm_reply_fn on_reply, cfgm_error_fn on_error, void* data)>
    cfgm_post_request;
// Processes every reply awaited in the connection: the last callback's
// result, or a negative code.
extern zuk::Entry<int()> cfgm_process_replies;
