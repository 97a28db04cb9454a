// Fetching pages: one address, a list of addresses, and the linked pages
// of a connection.
#include <cctype>
#include <cstring>
#include <vector>

#include "browser/http/cache.h"
#include "browser/http/http_client.h"
#include "browser/http/http_request.h"
#include "browser/services/services.h"
#include "utils/common/container_of.h"
#include "utils/common/url.h"
#include "utils/common/var_text_reader.h"

namespace {

// Linked pages requested together before their replies are awaited.
constexpr std::size_t kBatchDefault = 1;
constexpr std::size_t kBatchMany = 16;

// Only the exact text "yes" selects the large batch; another value or an unreadable variable means
// one link at a time.
std::size_t batch_size() {
  char text[8];
  if (!common_read_var_text(var_scope_ref::system, "http.get_in_batch", text)) return kBatchDefault;
  return std::strcmp(text, "yes") == 0 ? kBatchMany : kBatchDefault;
}

bool needs_no_fetch(const char* clean) { return (url_classify(clean) & (URL_EMBEDDED | URL_VARIABLE)) != 0; }

// Removes the element unless something else removed it already.
void remove_if_present(cache_elem* elem, uint8_t slot, int code) {
  // Compares the pointer with what the slot holds now and does not look into the element, which a
  // callback may already have freed.
  if (cache_slot(slot) == elem) cache_remove(elem, code);
}

// The slot and address are copied out because `elem` may no longer exist when its failure has to
// be handled.
struct requested_link {
  cache_elem* elem;
  uint8_t slot;
  std::string uri;
};

// Requests one link of the list (which it frees); sets `out` when a reply is
// awaited.
int request_link(tml_resource_struct* link, bool& opened, std::vector<requested_link>& out, std::string& failing) {
  // The href need not be terminated within its array, hence the bounded length. It is copied
  // because the link is deleted before the address is used.
  const std::string href(link->href, strnlen(link->href, sizeof link->href));
  const uint8_t kind = link->rev;
  list_del(&link->list);
  delete link;
  failing = href;
  // Style sheets are dropped from the list without being requested here.
  if (kind == HTTP_LINK_STYLESHEET) return 0;
  char clean[URL_MAX_LENGTH + 1];
  if (const int rc = http_url_cleanup(href.c_str(), clean); rc != 0) return rc;
  if (needs_no_fetch(clean)) return 0;
  failing = clean;
  auto found = cache_find_create(clean, ServiceGetCurrent());
  if (!found) return found.error();
  cache_elem* elem = found.value();
  // A valid cached copy needs no request, so the connection is opened only once a link really has
  // to be fetched.
  if (cache_validate(elem) == 0) return 0;
  if (!http_is_open()) {
    if (const int rc = http_open(); rc != 0) return rc;
    opened = true;
  }
  if (const int rc = cache_send_update(elem); rc != 0) return rc;
  out.push_back({elem, elem->cache_id, clean});
  return 0;
}

}  // namespace

// Works in rounds: up to a batch of links is requested, then their replies are awaited. With 20
// links and a batch of 16, the rounds take 16 and 4. The first error ends both loops, and links
// not yet taken stay on the list.
int load_linked_pages(list_head* links) {
  const std::size_t batch = batch_size();
  bool opened = false;
  int error = 0;
  std::string failing;
  while (!list_empty(links) && error == 0) {
    std::vector<requested_link> requested;
    for (std::size_t n = 0; n < batch && !list_empty(links) && error == 0; ++n)
      error = request_link(ZUK_CONTAINER_OF(links->next, tml_resource_struct, list), opened, requested, failing);
    for (const auto& r : requested) {
      if (error != 0) break;
      // Replies are processed in sending order, so waiting in the order of the requests matches
      // how they are handled.
      const int rc = http_process_updates(r.elem);
      if (rc < 0) {
        remove_if_present(r.elem, r.slot, rc);
        error = rc;
        failing = r.uri;
      }
    }
  }
  if (error != 0) http_error(error, failing.c_str());
  // Closes only a connection that request_link opened; one the caller already had stays open.
  if (opened) http_close();
  return error;
}

int http_retrieve(const char* uri) {
  char clean[URL_MAX_LENGTH + 1];
  if (const int rc = http_url_cleanup(uri, clean); rc != 0) {
    http_error(rc, uri);
    return rc;
  }
  if (needs_no_fetch(clean)) return 0;
  auto found = cache_find_create(clean, ServiceGetCurrent());
  if (!found) {
    http_error(found.error(), clean);
    return found.error();
  }
  cache_elem* elem = found.value();
  if (cache_validate(elem) == 0) return 0;
  const uint8_t slot = elem->cache_id;
  int rc = http_open();
  if (rc == 0) rc = http_send_updates(elem, HTTP_UPDATE_ALL, 0, 1);
  if (rc == 0) rc = cache_send_update(elem);
  // Null waits for all outstanding replies, including those to the updates sent just before, not
  // just the one for this page.
  if (rc == 0) rc = http_process_updates(nullptr);
  // Reported before closing, so that a failed connection fetches no linked pages.
  if (rc < 0) http_error(rc, clean);
  http_close();
  if (rc < 0) {
    remove_if_present(elem, slot, rc);
    return rc;
  }
  return 0;
}

// Opening the connection first means that load_linked_pages finds it open and leaves closing to
// this function. It also reports its own errors, so only a failed open is reported here.
int http_retrieve_list(list_head* list) {
  int rc = http_open();
  if (rc != 0)
    http_error(rc, nullptr);
  else
    rc = load_linked_pages(list);
  http_close();
  return rc;
}

// Unlike request_link, this neither unlinks nor frees `link`, so the caller may pass one from its
// stack, as online_post_process does.
int http_do_retrieve_link(tml_resource_struct* link) {
  char clean[URL_MAX_LENGTH + 1];
  if (const int rc = http_url_cleanup(link->href, clean); rc != 0) return rc;
  if (needs_no_fetch(clean)) return 0;
  auto found = cache_find_create(clean, ServiceGetCurrent());
  if (!found) return found.error();
  cache_elem* elem = found.value();
  if (cache_validate(elem) == 0) return 0;
  const uint8_t slot = elem->cache_id;
  // A call from a reply's callback happens inside a running connection, which must be used as it
  // is and not closed here.
  const bool opened = !http_is_open();
  int rc = opened ? http_open() : 0;
  if (rc == 0) rc = cache_send_update(elem);
  if (rc == 0) rc = http_process_updates(elem);
  if (rc < 0) http_error(rc, clean);
  if (opened) http_close();
  if (rc < 0) {
    remove_if_present(elem, slot, rc);
    return rc;
  }
  return 0;
}
