// Posts: the post buffer, the posting mode, submitting a post, and reading
// the stored offline posts as a log. The markup compiler and the logger
// reach these through the entries http_post_install_entries installs.
#pragma once

#include <cstdint>

#include "browser/http/cache_elem.h"
#include "utils/common/url.h"

struct tml_log_marker;

// Bytes kept before a post buffer for the request's headers.
inline constexpr int HTTP_POST_HEADER_ROOM = 837;
// "Unable to send data to CVGW".
inline constexpr int32_t HTTP_ERR_SEND = -32403;

// What the store keeps of one stored post beside its request.
struct offline_post_info {
  char service_name[33] = {};
  char desc[257] = {};
};

// A reading of the stored posts.
struct http_post_ctx {
  char post_uri[URL_MAX_LENGTH + 1] = {};  // the current post's address
  offline_post_info* info = nullptr;       // the current post's, or null
};

// A post buffer of `size` bytes with the header room before it, or null.
uint8_t* http_post_alloc(int size);
// Releases a post buffer (null is ignored).
void http_post_free(uint8_t* buf);
// 1 when `cvbr.submit_mode` reads "offline", 0 otherwise, -32416 when it
// cannot be read.
int http_post_mode();
// Sends the post, or stores it in offline mode. Not built yet: nothing can
// be sent (-32403).
int http_post(uint32_t post_id, const char* service_id, char* uri, uint8_t* data, int len, int submit_mode,
              const char* content_type, int answer_expected, const char* desc);

// Reading the stored posts of the current service. Nothing is stored yet:
// a reading finds no post.
int http_post_parser_init(http_post_ctx** ctx);
int http_post_get(http_post_ctx* ctx, char** out);
int http_post_parser_at_end(http_post_ctx* ctx);
int http_post_get_marker(http_post_ctx* ctx, tml_log_marker* marker);
int http_post_goto(http_post_ctx* ctx, tml_log_marker* marker);
void http_post_parser_finalize(http_post_ctx* ctx);

// Gives the compiler and the logger their entries into posting and into
// the stored posts (at power-on, from http_init).
void http_post_install_entries();
