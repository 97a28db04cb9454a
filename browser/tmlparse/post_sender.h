// What the post builder needs of the gateway client: a post buffer, the
// posting mode and the post itself. The client lies above the compiler, so
// it installs these entries at power-on (http_init); before that there is no
// buffer to build a post in, and so nothing is ever posted.
#pragma once

#include <cstdint>

#include "utils/common/entry.h"

// http_post_alloc: a post buffer of `size` bytes, or null.
extern zuk::Entry<uint8_t*(int size)> post_buffer_alloc;
// http_post_free: releases a post buffer (null is ignored).
extern zuk::Entry<void(uint8_t* buf)> post_buffer_free;
// http_post_mode: 1 offline, 0 online, or a negative code.
extern zuk::Entry<int()> post_submit_mode;
// http_post: sends or stores one post; 1 when stored, else the reply's
// result or a negative code. The first character of `uri` is set to 0.
extern zuk::Entry<int(uint32_t post_id, const char* service_id, char* uri, uint8_t* data, int len, int submit_mode,
                      const char* content_type, int answer_expected, const char* desc)>
    post_send;
