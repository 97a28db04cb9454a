// Posts: the post buffer, the posting mode, submitting a post online or
// storing it offline, the stored posts' administration (cancel, purge,
// print, send) and their reading as a log. The markup compiler and the
// logger reach these through the entries http_post_install_entries installs.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "browser/http/cache_elem.h"
#include "browser/http/offline_record.h"
#include "utils/common/entry.h"
#include "utils/common/url.h"

struct tml_log_marker;
struct rnm_cx;

// Bytes kept before a post buffer for the request's headers: the offline
// record header and the POST header.
inline constexpr int HTTP_POST_HEADER_ROOM = 837;
// "Unable to send data to CVGW".
inline constexpr int32_t HTTP_ERR_SEND = -32403;
inline constexpr int32_t HTTP_ERR_POST_STORE = -32407;
inline constexpr int32_t HTTP_ERR_POST_NOT_FOUND = -32408;
inline constexpr int32_t HTTP_ERR_POSTS_LIMIT = -32411;
inline constexpr int32_t HTTP_ERR_POST_PROCESSING = -32425;
inline constexpr int32_t HTTP_ERR_POSTS_COMPRESS = -32429;
inline constexpr int32_t HTTP_ERR_POSTS_CORRUPTED = -32430;
// The reply to an online post carried a page, named in the caller's buffer.
inline constexpr int HTTP_POST_PAGE = 3;
// http_post's answer when the post was stored.
inline constexpr int HTTP_POST_STORED = 1;

// What the store keeps in memory of one stored post.
struct offline_post_info {
  uint16_t version = OFFLINE_POST_VERSION;
  uint32_t post_id = 0;
  uint32_t offset = 0;  // of its record in "posts"
  uint32_t size = 0;    // of its record
  bool is_deleted = false;
  char service_id[OFFLINE_POST_SID_SIZE] = {};
  char service_name[OFFLINE_POST_NAME_SIZE] = {};  // "unknown" for version 1
  char desc[OFFLINE_POST_DESC_SIZE] = {};
};

// A reading of the stored posts as a log.
struct http_post_ctx {
  uint32_t fid = 0;                           // "posts", open while posts are listed
  char uri[URL_MAX_LENGTH + 1] = {};          // the page that reads
  char post_uri[URL_MAX_LENGTH + 1] = {};     // the post read last: its address
  std::vector<uint8_t> buffer;                // its record
  offline_post_info* info = nullptr;          // the next post, null at the end
  offline_post_info* current = nullptr;       // the post read last
  char service_id[OFFLINE_POST_SID_SIZE] = {};  // the filter; empty for every post
};

// A post buffer of `size` bytes with the header room before it, or null.
uint8_t* http_post_alloc(int size);
// Releases a post buffer (null is ignored).
void http_post_free(uint8_t* buf);
// 1 when `cvbr.submit_mode` reads "offline", 0 otherwise, -32416 when it
// cannot be read.
int http_post_mode();
// Sends the post (data in a buffer of http_post_alloc), or stores it in
// offline mode: 1 stored, 0 sent with no answer expected, 3 the reply's page
// named in `uri`, else 0 or a negative code. `uri` (129 bytes) is emptied
// first and may receive the page to show next.
int http_post(uint32_t post_id, const char* service_id, char* uri, uint8_t* data, int len, int submit_mode,
              const char* content_type, int answer_expected, const char* desc);

// Removes the stored post `post_id` of the current service (any for the
// system service). 0 or a negative code, reported.
int http_cancel(uint32_t post_id);
// Shows or prints the stored posts through the renderer. 0 or -32425.
int http_print(rnm_cx* rnm);
// Removes every stored post (from an embedded page) or the current
// service's. 0 or a negative code, reported.
int http_post_purge();
// Sends every stored post in a connection (opened here when none is).
// 0 or the first failure.
int send_offline_posts(void* data);

// The renderer's printout of the stored posts (RnmPrintOfflinePosts), which
// lies above: installed when the renderer opens a context. Until then
// nothing can be printed.
extern zuk::Entry<int(rnm_cx* rnm, int present)> http_print_posts_entry;

// Reading the stored posts of the current service.
int http_post_parser_init(http_post_ctx** ctx);
int http_post_get(http_post_ctx* ctx, char** out);
int http_post_parser_at_end(http_post_ctx* ctx);
int http_post_get_marker(http_post_ctx* ctx, tml_log_marker* marker);
int http_post_goto(http_post_ctx* ctx, tml_log_marker* marker);
void http_post_parser_finalize(http_post_ctx* ctx);

// Gives the compiler and the logger their entries into posting and into
// the stored posts (at power-on, from http_init).
void http_post_install_entries();
