// What the engine keeps of the page cache's integrity: whether a service's
// cached pages were found tampered with, and which service.
#pragma once

struct cvbr_cache_guard {
  bool attacked = false;
  char attacked_sid[5] = {};  // four characters and the terminator

  void reset() { *this = {}; }
};

cvbr_cache_guard& cvbr_cache_guard_state();

// Notes an attack on the cache element of `service_id` (its first four
// characters are kept unless they are "SYST") and sets `attacked`.
void CvbrCacheAttacked(const char* service_id);
// The cache was recovered from its working copy: clears both.
void CvbrCacheRecovered();
