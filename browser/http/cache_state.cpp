/*
 * Keeps the cache's single global record, which a registered StateReset hook puts back to its
 * initial values.
 */
#include "browser/http/cache_state.h"

#include "utils/common/module_state.h"

namespace {

cache_state glob;

const zuk::StateReset reset_cache{"http_cache", [] { glob.reset(); }};

}  // namespace

void cache_state::reset() {
  for (auto& slot : slots) slot.reset();
  image.fill(0);
  generation = 0;
  tml_store_running = false;
}

cache_state& cache_glob() { return glob; }
