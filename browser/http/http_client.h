// The browser's HTTP client: one gateway connection per user action, the
// requests sent in it (pending updates first, then the page) and their
// replies, processed in sending order through each request's callbacks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "browser/http/cache_elem.h"
#include "browser/http/http_parser.h"
#include "browser/tmlparse/page_cache.h"
#include "utils/common/list.h"
#include "utils/common/result.h"

inline constexpr int32_t HTTP_ERR_CVGW_SEND = -32403;
inline constexpr int32_t HTTP_ERR_RECEIVE = -32404;
inline constexpr int32_t HTTP_ERR_FILE_OPEN = -32420;
inline constexpr int32_t HTTP_ERR_EMBEDDED = -32413;
inline constexpr int32_t HTTP_ERR_NO_SERVICE = -32435;

// More requests or bytes than these sent without reading replies make the
// next request read them all first.
inline constexpr uint32_t HTTP_MAX_OUTSTANDING_REQUESTS = 64;
inline constexpr uint32_t HTTP_MAX_OUTSTANDING_BYTES = 49152;
// Room the framing may use before a request's first byte.
inline constexpr std::size_t HTTP_FRAME_ROOM = 8;
// The deferred replies of a connection, in the cache's storage.
inline constexpr char HTTP_REQUEST_FILE[] = "request";

// Update requestor masks.
inline constexpr int HTTP_UPDATE_OFFLINE = 1;
inline constexpr int HTTP_UPDATE_CONFIG = 2;
inline constexpr int HTTP_UPDATE_CACHE = 4;
inline constexpr int HTTP_UPDATE_ALL = 7;

using http_update_fn = int (*)(uint8_t* content, uint32_t len, void* data);
using http_error_fn = int (*)(int code, void* data);

// One request whose reply is awaited.
struct http_request {
  list_head list{};
  http_update_fn rq_update = nullptr;  // with the reply's content
  http_error_fn rq_error = nullptr;    // with a failed reply's code; may be absent
  void* data = nullptr;
  cache_elem* elem = nullptr;
  uint32_t size = 0;    // of the deferred reply in "request"; 0 while not deferred
  uint32_t offset = 0;
  int type = request_get;
  std::string url;
};

// Opens the gateway connection unless one is open. 0, HTTP_ERR_VARLIB
// (cvgw.port or cvgw.ip unreadable) or HTTP_ERR_CONNECT.
int http_open();
// Fetches the linked pages (unless the connection had an error), closes the
// connection, fails the requests left (HTTP_ERR_DATA_FILE_OPEN), ends the
// update passes and commits the system scope.
void http_close();
// Sends one request of `size` bytes at `content` (HTTP_FRAME_ROOM writable
// bytes before it). With an answer expected, the new request for the caller
// to fill; else null.
zuk::Result<http_request*> http_send_request(uint8_t* content, uint32_t size, const char* uri, int answer_expected);
// Processes replies until none is awaited, or until the request of `wait`
// (when given) was processed: its callback's result.
int http_process_updates(cache_elem* wait);
// Runs the update requestors of `update_mask` for `elem`'s service.
int http_send_updates(cache_elem* elem, int update_mask, int strict, int bypass);
// Test seam: replaces the requestor of `mask` (null: the usual one) and
// returns the previous one.
using http_requestor_fn = int (*)(cache_elem* elem, const char* service_id, int bypass);
http_requestor_fn http_set_requestor(int mask, http_requestor_fn fn);
// The status byte of the reply whose callback runs (bhttp_status_is_4xx),
// 0 when the packet read is no reply: an error callback that must tell the
// peer's own refusal from a reply it cannot read asks it.
uint8_t http_reply_status();
// Records a failure of the connection (negative `code`) with its address.
void http_error(int code, const char* uri);
// Normalises an address into `out` (129 bytes). 0, HTTP_ERR_URI_LENGTH or
// HTTP_ERR_MEMORY.
int http_url_cleanup(const char* uri, char* out);

// Requests `elem` in the open connection with the cache's callbacks;
// HTTP_ERR_URI_LENGTH, and nothing sent, when its request does not fit.
int http_send_get(cache_elem* elem);

// Page retrieval.
int http_retrieve(const char* uri);
// `list` holds tml_resource_struct items linked by `list`.
int http_retrieve_list(list_head* list);
int http_connect_cvgw(int update_mask, cache_elem* elem);
int http_cache_purge();
int http_txn_post(const char* content, uint32_t size, http_request* rq, char* uri, int reconcil);
int http_send_terminal_capabilities();
// The linked-page pass of a connection; 0 or the first failure.
int load_linked_pages(list_head* links);
// Fetches one link in the open connection (or one opened for it).
int http_do_retrieve_link(tml_resource_struct* link);

// Embedded pages. The browser's own come first and cannot be done without:
// power-on fails when one is missing or does not compile.
struct http_own_page {
  std::string_view href;
  uint8_t kind;  // HTTP_LINK_*
};
inline constexpr http_own_page HTTP_OWN_PAGES[] = {{"emb://embedded.css", HTTP_LINK_STYLESHEET},
                                                   {"emb://embedded.tml", HTTP_LINK_TML},
                                                   {"emb://e_menu.tml", HTTP_LINK_TML}};
bool http_is_own_page(std::string_view href);
int http_install_embedded();
int http_check_embedded();

// Whether a connection is open, and whether it had an error.
bool http_is_open();
bool http_had_error();

// Installs one embedded page from the terminal's files into the cache: 0,
// 4 when its file is missing but an element exists, or a negative code.
int install_static_link(tml_resource_struct* link);
