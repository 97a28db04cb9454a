/*
 * Holds the renderer's single global record and supplies the page cache's functions as its
 * resource callbacks. Other code reaches the record through `rnm_glob`, a constant pointer to it.
 * Resetting the record also puts the default callbacks back, so a caller's own callbacks must be
 * installed after the reset.
 */
#include "browser/rnm/rnm_global.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "browser/http/http_cache.h"
#include "utils/common/module_state.h"

namespace {

rnm_global g_rnm_glob;

const zuk::StateReset reset_rnm{"rnm", [] { g_rnm_glob.reset(); }};

// The page cache answers through its data: what it can hand over is cached.
int cache_is_cached(const char* uri, int /*validate*/) {
  uint8_t* data = nullptr;
  // The data is fetched for its length alone and freed at once; an entry of length 0 still counts
  // as cached.
  const int len = http_uri2data(uri, &data);
  std::free(data);
  return len >= 0 ? 1 : 0;
}

int cache_retrieve(const char* uri) {
  uint8_t* data = nullptr;
  const int len = http_uri2data(uri, &data);
  std::free(data);
  return len >= 0 ? 0 : len;
}

int cache_retrieve_list(uri_list* list) {
  if (list == nullptr) return 0;
  for (const uri_list_item& item : *list) {
    // The first failure ends the loop, so later addresses are not fetched.
    if (const int rc = cache_retrieve(item.uri.c_str()); rc < 0) return rc;
  }
  return 0;
}

void cache_free_list(uri_list* list) {
  if (list != nullptr) list->clear();
}

}  // namespace

rnm_global* const rnm_glob = &g_rnm_glob;

void rnm_err_cx::set_resource_uri(const char* uri) {
  // Counting stops at 128, which leaves room for the terminator in the 129-byte array.
  const std::size_t len = uri == nullptr ? 0 : strnlen(uri, RNM_RESOURCE_URI_MAX);
  std::copy_n(uri == nullptr ? "" : uri, len, resource_uri);
  resource_uri[len] = '\0';
}

get_rnm_res_cb rnm_default_res_cb() {
  return {cache_is_cached, cache_retrieve, cache_retrieve_list, cache_free_list, http_uri2data};
}

void rnm_global::reset() {
  *this = rnm_global{};
  getres_cb = rnm_default_res_cb();
}
