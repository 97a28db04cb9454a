#include "browser/http/http_request.h"

#include "utils/common/module_state.h"

namespace {

struct request_state {
  list_head links;
  cache_request_sender sender = nullptr;
  request_state() { list_init(&links); }
  void reset() {
    tml_free_links(&links);
    list_init(&links);
    sender = nullptr;
  }
};

request_state requests;

const zuk::StateReset reset_requests{"http_requests", [] { requests.reset(); }};

}  // namespace

int cache_send_update(cache_elem* elem) {
  if (elem->is_requested) return 0;
  if (requests.sender == nullptr) return HTTP_ERR_CONNECT;
  const int rc = requests.sender(elem);
  if (rc == 0) elem->is_requested = true;
  return rc;
}

cache_request_sender http_set_cache_sender(cache_request_sender sender) {
  const cache_request_sender previous = requests.sender;
  requests.sender = sender;
  return previous;
}

list_head* http_links_list() { return &requests.links; }
