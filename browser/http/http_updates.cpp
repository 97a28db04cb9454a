// The update requestors that run before a page request: configuration,
// stored posts and cache refreshes, in that order.
#include <array>
#include <cctype>
#include <cstring>

#include "browser/cfgm/cfgm_requests.h"
#include "browser/http/cache.h"
#include "browser/http/http_client.h"
#include "browser/http/http_offline.h"
#include "browser/services/service_updates_query.h"
#include "browser/services/services.h"
#include "utils/common/module_state.h"
#include "utils/common/var_text_reader.h"

namespace {

struct http_requestor {
  http_requestor_fn req_func;
  int mask;
};

bool is_system(const char* service) { return service != nullptr && std::strcmp(service, CACHE_SYSTEM_SERVICE) == 0; }

// Missing counts as yes; only a value beginning with n in either case is no.
bool sync_config_wanted() {
  char text[8];
  if (!common_read_var_text(var_scope_ref::system, "cvbr.connect.sync_config", text)) return true;
  return std::tolower(static_cast<unsigned char>(text[0])) != 'n';
}

// With an element, a missing or system service sends nothing; without one, the setting decides and
// `service` may be null.
int config_update_start(cache_elem* elem, const char* service, int /*bypass*/) {
  if (elem != nullptr) {
    if (service == nullptr || is_system(service)) return 0;
    return cfgm_send_requests(service, 1);
  }
  if (!sync_config_wanted()) return 0;
  return cfgm_send_requests(service, 0);
}

// Row order is running order. Being constant, this table also supplies the originals for the reset
// and for http_set_requestor.
constexpr std::array<http_requestor, 3> kRequestors{{
    {config_update_start, HTTP_UPDATE_CONFIG},
    {offline_update_start, HTTP_UPDATE_OFFLINE},
    {cache_update_start, HTTP_UPDATE_CACHE},
}};

// The table as it runs; tests replace single requestors.
std::array<http_requestor, 3> http_requestors = kRequestors;

const zuk::StateReset reset_requestors{"http_requestors", [] { http_requestors = kRequestors; }};

}  // namespace

int http_send_updates(cache_elem* elem, int update_mask, int strict, int bypass) {
  const char* service = nullptr;
  if (elem != nullptr && elem->uri == CACHE_IDLE_PAGE) {
    service = CACHE_SYSTEM_SERVICE;
  } else {
    service = ServiceGetCurrent();
    if (service == nullptr) return HTTP_ERR_CACHE_CLEANUP;
  }
  // From here on null stands for the system service, so it skips the claim below and reaches the
  // requestors as null.
  if (is_system(service)) service = nullptr;
  // A refused claim is a success with nothing sent; a non-zero `strict` never asks for the claim.
  if (service != nullptr && strict == 0 && !ServiceClaimUpdates(service)) return 0;
  for (const auto& r : http_requestors) {
    if ((r.mask & update_mask) == 0) continue;
    // The first non-zero code stops the loop, so such a code from the configuration step keeps
    // posts and cache from starting.
    if (const int rc = r.req_func(elem, service, bypass); rc != 0) return rc;
  }
  return 0;
}

// The mask must equal a row's mask exactly; one that matches no row changes nothing and gives
// null. A null `fn` puts the built-in requestor back.
http_requestor_fn http_set_requestor(int mask, http_requestor_fn fn) {
  for (std::size_t n = 0; n < http_requestors.size(); ++n) {
    if (http_requestors[n].mask != mask) continue;
    const http_requestor_fn previous = http_requestors[n].req_func;
    http_requestors[n].req_func = fn != nullptr ? fn : kRequestors[n].req_func;
    return previous;
  }
  return nullptr;
}
