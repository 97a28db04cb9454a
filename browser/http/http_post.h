// Posts: the post buffer, the posting mode and submitting a post.
#pragma once

#include <cstdint>

// Bytes kept before a post buffer for the request's headers.
inline constexpr int HTTP_POST_HEADER_ROOM = 837;
// "Unable to send data to CVGW".
inline constexpr int32_t HTTP_ERR_SEND = -32403;

// A post buffer of `size` bytes with the header room before it, or null.
uint8_t* http_post_alloc(int size);
// Releases a post buffer (null is ignored).
void http_post_free(uint8_t* buf);
// Sends the post, or stores it in offline mode. Not built yet: nothing can
// be sent (-32403).
int http_post(uint32_t post_id, const char* service_id, char* uri, uint8_t* data, int len, int submit_mode,
              const char* content_type, int answer_expected, const char* desc);
