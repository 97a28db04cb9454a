/*
 * Holds the single http_client that the pipeline works on, and frees what its lists own on reset.
 * Cache refreshes also start here: cache_send_update goes to the installed sender or to
 * http_send_get, and marks the element as requested.
 */
#include "browser/http/http_request.h"

#include "browser/http/http_client_state.h"
#include "utils/common/container_of.h"
#include "utils/common/module_state.h"

namespace {

http_client client;
cache_request_sender cache_sender = nullptr;

// Ends because http_request_free unlinks each request before deleting it, so the list's head moves
// on.
void free_requests(list_head* list) {
  while (!list_empty(list)) http_request_free(ZUK_CONTAINER_OF(list->next, http_request, list));
}

const zuk::StateReset reset_requests{"http_requests", [] {
                                       client.reset();
                                       cache_sender = nullptr;
                                     }};

}  // namespace

http_client::http_client() {
  list_init(&rq_sent_lh);
  list_init(&rq_stored_lh);
  list_init(&links_lh);
}

void http_client::reset() {
  free_requests(&rq_sent_lh);
  free_requests(&rq_stored_lh);
  tml_free_links(&links_lh);
  fid = 0;
  stored_end = 0;
  rq_sent_size = 0;
  rq_sent = 0;
  reply_status = 0;
  is_open = is_err = is_app_changed = is_post_sent = false;
}

http_client& http_client_glob() { return client; }

uint8_t http_reply_status() { return client.reply_status; }

void http_request_free(http_request* rq) {
  if (rq == nullptr) return;
  // A null `next` means the request is on no list and only needs deleting.
  if (rq->list.next != nullptr) list_del(&rq->list);
  delete rq;
}

int cache_send_update(cache_elem* elem) {
  if (elem->is_requested) return 0;
  const int rc = cache_sender != nullptr ? cache_sender(elem) : http_send_get(elem);
  // Set only after a successful send, so that a failed one can be tried again.
  if (rc == 0) elem->is_requested = true;
  return rc;
}

cache_request_sender http_set_cache_sender(cache_request_sender sender) {
  const cache_request_sender previous = cache_sender;
  cache_sender = sender;
  return previous;
}

list_head* http_links_list() { return &client.links_lh; }
