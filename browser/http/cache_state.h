// The cache's RAM: the slots, the index image as on disk, the use counter of
// open files and the TML store in progress.
#pragma once

#include "browser/http/cache_index.h"

struct cache_state {
  cache_slots slots;
  cache_index_bytes image{};  // the index as last written or read
  uint32_t generation = 0;
  bool tml_store_running = false;

  void reset();
};

cache_state& cache_glob();
