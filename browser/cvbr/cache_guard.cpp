/*
 * Keeps one process-wide record of an attack on the page cache, set by CvbrCacheAttacked and
 * cleared by CvbrCacheRecovered or the registered state reset.
 */
#include "browser/cvbr/cache_guard.h"

#include <cstring>

#include "utils/common/module_state.h"

namespace {

cvbr_cache_guard guard;

const zuk::StateReset reset_cache_guard{"cvbr_cache_guard", [] { guard.reset(); }};

}  // namespace

cvbr_cache_guard& cvbr_cache_guard_state() { return guard; }

void CvbrCacheAttacked(const char* service_id) {
  // For a null or "SYST" id the flag is still set, but a service id noted earlier stays.
  if (service_id != nullptr && std::strncmp(service_id, "SYST", 4) != 0) {
    std::memset(guard.attacked_sid, 0, sizeof guard.attacked_sid);
    // Copies at most four characters; the cleared fifth byte terminates them.
    std::memcpy(guard.attacked_sid, service_id, strnlen(service_id, 4));
  }
  guard.attacked = true;
}

void CvbrCacheRecovered() { guard.reset(); }
