// Connections made for one purpose: the gateway's own connection, the
// cache purge, a transaction post and the capabilities request.
#include <cstring>
#include <new>
#include <vector>

#include "browser/cfgm/cfgm_termcap.h"
#include "browser/http/cache.h"
#include "browser/http/http_client.h"
#include "browser/http/http_purge.h"
#include "browser/services/services.h"
#include "utils/common/common_globals.h"
#include "utils/common/tml_values.h"
#include "utils/common/var_text_reader.h"
#include "varlib/varlib.h"

namespace {

// The code when a transaction post's buffer cannot be had.
constexpr int32_t kTxnPostBufferError = -32319;

// The submit mode must be readable before anything is posted.
bool submit_mode_readable() {
  // The text itself is not used; only whether it could be read counts.
  char mode[16];
  return common_read_var_text(var_scope_ref::system, "cvbr.submit_mode", mode);
}

int send_txn(const char* content, uint32_t size, http_request* rq, char* uri, int reconcil, const char* service) {
  // Sized from the content: a whole record file goes in one post.
  std::vector<uint8_t> buffer;
  try {
    // The buffer holds frame room, header room and then the content. The headers are built
    // backwards from the content, so both rooms must lie before it.
    buffer.resize(HTTP_FRAME_ROOM + HTTP_POST_HEADER_MAX + std::size_t{size});
  } catch (const std::bad_alloc&) {
    return kTxnPostBufferError;
  }
  uint8_t* data = buffer.data() + HTTP_FRAME_ROOM + HTTP_POST_HEADER_MAX;
  // Empty content may come with a null pointer, which memcpy does not accept even for zero bytes.
  if (size != 0) std::memcpy(data, content, size);
  // The last argument is the inverse of `reconcil`: 0 passes 1, and any other value passes 0.
  auto start = http_parser_construct_post(uri, service, "text/xml", data, size, 1, reconcil == 0 ? 1 : 0);
  if (!start) return start.error();
  char clean[URL_MAX_LENGTH + 1];
  if (const int rc = http_url_cleanup(uri, clean); rc != 0) return rc;
  auto elem = cache_find_create(clean, service);
  if (!elem) return elem.error();
  if (const int rc = http_open(); rc != 0) return rc;
  if (!submit_mode_readable()) return HTTP_ERR_VARLIB;
  const auto request_size = static_cast<uint32_t>(data + size - start.value());
  auto sent = http_send_request(start.value(), request_size, uri, 1);
  if (!sent) return sent.error();
  http_request* r = sent.value();
  // The caller's `rq` is only a template: its callbacks, data and type are copied to the request
  // the pipeline owns, and `rq` itself is never queued or freed here.
  if (rq != nullptr) {
    r->rq_update = rq->rq_update;
    r->rq_error = rq->rq_error;
    r->data = rq->data;
    r->type = rq->type;
  } else {
    r->type = request_post;
  }
  r->elem = elem.value();
  return http_process_updates(elem.value());
}

}  // namespace

int http_connect_cvgw(int update_mask, cache_elem* elem) {
  const tml_datetime far_future{2170, 1, 1, 0, 0, 0, 0, 0};
  // Held off until the gateway's configuration sets the next contact.
  (void)VarlibWrite(system_scope, "cvbr.next_gateway", &far_future);
  int rc = http_open();
  if (rc == 0) rc = http_send_updates(elem, update_mask, 1, 1);
  // With a null `elem` this processes all outstanding replies instead of stopping at one
  // element's.
  if (rc == 0) rc = http_process_updates(elem);
  if (rc < 0) http_error(rc, elem != nullptr ? elem->uri.c_str() : nullptr);
  http_close();
  return rc;
}

int http_cache_purge() {
  const char* service = ServiceGetCurrent();
  // The null check matters because http_serv_cache_purge takes a null service to mean every
  // service, which would drop far more than the current one's pages.
  if (service == nullptr || http_serv_cache_purge(service) != 0) {
    http_error(HTTP_ERR_CACHE_CLEANUP, nullptr);
    return HTTP_ERR_CACHE_CLEANUP;
  }
  return 0;
}

int http_txn_post(const char* content, uint32_t size, http_request* rq, char* uri, int reconcil) {
  const char* service = ServiceGetCurrent();
  if (service == nullptr) {
    http_error(HTTP_ERR_NO_SERVICE, uri);
    return HTTP_ERR_NO_SERVICE;
  }
  const int rc = send_txn(content, size, rq, uri, reconcil, service);
  if (rc < 0) http_error(rc, uri);
  // send_txn returns from several places without closing, so the connection is closed here for all
  // of them.
  http_close();
  // Emptied only on success and after the error report, so a failed post leaves the caller its
  // address.
  if (rc >= 0) uri[0] = 0;
  return rc;
}

int http_send_terminal_capabilities() {
  if (!http_is_open())
    if (const int rc = http_open(); rc != 0) return rc;
  // The connection stays open on return, whether it was opened here or before.
  return send_terminal_capabilities_request();
}
