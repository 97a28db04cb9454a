// Refreshing stale elements, the replies to refreshes, the linked-page pass
// end, the embedded install pass and cleaning by a validator.
#include <cctype>
#include <cstring>

#include "browser/http/cache.h"
#include "browser/http/cache_state.h"
#include "browser/http/http_request.h"
#include "browser/services/service_state_query.h"
#include "utils/common/progress_bar.h"
#include "utils/common/var_text_reader.h"
#include "utils/tracelog/tracelog.h"

namespace {

bool of_service(const cache_elem& e, const char* service) {
  return std::strncmp(e.service_id, service, CACHE_SERVICE_ID_SIZE) == 0;
}

// Changes memory only, so callers must then save the element. The etag is cleared first so that no
// bytes of a longer old one remain behind the new text.
void make_stale(cache_elem& e) {
  e.expires = 0;
  std::memset(e.etag, 0, sizeof e.etag);
  std::memcpy(e.etag, CACHE_WRONG_ETAG, sizeof CACHE_WRONG_ETAG);
}

// On unless the variable can be read and begins with n or N.
bool sync_cache_wanted() {
  char text[8];
  if (!common_read_var_text(var_scope_ref::system, "cvbr.connect.sync_cache", text)) return true;
  return std::tolower(static_cast<unsigned char>(text[0])) != 'n';
}

bool policy_all() {
  char text[8];
  if (!common_read_var_text(var_scope_ref::system, "cvbr.cache_update_policy", text)) return false;
  // The length test refuses longer texts that merely begin with ALL.
  return strnlen(text, sizeof text) == 3 && strncasecmp(text, "ALL", 3) == 0;
}

}  // namespace

int cache_update_start(cache_elem* elem, const char* service, int /*bypass*/) {
  if (elem == nullptr && !sync_cache_wanted()) return 0;
  // A pass started for a page asks for stale elements only, unless the policy is ALL; with a null
  // `elem` freshness is not looked at.
  const bool stale_only = elem != nullptr && !policy_all();
  for (auto& slot : cache_glob().slots) {
    cache_elem* e = slot.get();
    if (e == nullptr || e == elem) continue;
    const bool idle = service != nullptr && e->uri == CACHE_IDLE_PAGE;
    // Given a service, its elements qualify and so does the idle page of whichever service;
    // without one, only the system service's do.
    if (service != nullptr ? !(of_service(*e, service) || idle) : !of_service(*e, CACHE_SYSTEM_SERVICE)) continue;
    if (!idle && ServiceIsDisabled(e->service_id)) continue;
    // The idle page is let through even with an empty etag, but must still be cacheable and not
    // permanent.
    if (e->is_permanent || !e->is_cacheable || (!idle && e->etag[0] == 0)) continue;
    if (stale_only && cache_validate(e) == 0) continue;
    TRACE(CACHE, "requesting URI %s", e->uri.c_str());
    if (cache_send_update(e) != 0) {
      TRACE(CACHE, "%s: %s", CACHE_INDEX_FILE, "requesting failed");
      // The first failure ends the pass; requests already sent are not undone.
      return HTTP_ERR_UPDATE_CACHE;
    }
  }
  return 0;
}

int cache_update_process(uint8_t* content, uint32_t len, cache_elem* elem) {
  elem->is_requested = false;
  int rc = cache_store(elem, content, len);
  if (rc != 0) return rc;
  rc = cache_update(elem);
  // The flag stays set until cache_links_finalize, which marks the page stale if its linked pages
  // failed.
  if (rc == 0 && elem->content_type == CONTENT_TYPE_TML && !list_empty(http_links_list())) elem->links_loading = true;
  return rc;
}

int cache_update_error(int code, cache_elem* elem) {
  elem->is_requested = false;
  // An element not being loaded is removed and the error ends here; while is_loading is set it
  // stays and the caller gets the code.
  if (code == HTTP_ERR_NOT_CACHED && !elem->is_loading) {
    cache_remove(elem, code);
    return 0;
  }
  return code;
}

void cache_update_finish() {
  for (auto& slot : cache_glob().slots) {
    if (slot == nullptr) continue;
    slot->is_loaded = false;
    slot->is_requested = false;
  }
}

void cache_links_finalize(int success) {
  for (auto& slot : cache_glob().slots) {
    if (slot == nullptr || !slot->links_loading) continue;
    slot->links_loading = false;
    if (success) continue;
    TRACE(CACHE, "Mark cached to update: %s", slot->uri.c_str());
    make_stale(*slot);
    (void)cache_update(slot.get());
  }
}

// Removes nothing: it opens the install pass by marking the permanent elements, and
// cache_revert_embedded or cache_cleanup_embedded ends it.
void cache_purge_embedded() {
  for (auto& slot : cache_glob().slots)
    if (slot != nullptr && slot->is_permanent) slot->is_loading = true;
}

void cache_revert_embedded() {
  for (auto& slot : cache_glob().slots) {
    if (slot == nullptr || !slot->is_permanent) continue;
    slot->is_loaded = false;
    slot->is_loading = false;
  }
}

void cache_cleanup_embedded(int clean_not_loaded) {
  for (auto& slot : cache_glob().slots) {
    cache_elem* e = slot.get();
    if (e == nullptr) continue;
    // Read before the flag is cleared, since it decides below whether a permanent element is
    // removed.
    const bool loaded = e->is_loaded;
    e->is_loading = false;
    e->is_loaded = false;
    if (!e->is_permanent) {
      make_stale(*e);
      (void)cache_desc_write(e->cache_id);
    } else if (!loaded && clean_not_loaded) {
      cache_remove(e, HTTP_ERR_NOT_CACHED);
    }
  }
}

int cache_clean(cache_validator validator, void* data, const char* /*service*/) {
  progress_bar("cvbr.msg.cache_cleaning");
  for (auto& slot : cache_glob().slots) {
    cache_elem* e = slot.get();
    // A validator result of 0 means remove.
    if (e != nullptr && validator(e, data) == 0) cache_remove(e, HTTP_ERR_NOT_CACHED);
  }
  return 0;
}

int cache_hashmac_verify() { return 0; }
