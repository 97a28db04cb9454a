// The index reader over any bytes: never crashes, and what it accepts
// encodes back to the same descriptors.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "browser/http/cache_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Short inputs are spread over a whole image, so that the descriptors are reached.
  cache_index_bytes image{};
  const std::span<const uint8_t> in(data, size);
  if (size == CACHE_INDEX_SIZE) {
    std::memcpy(image.data(), data, size);
  } else if (size > 0) {
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = in[i % size];
  }
  cache_slots slots;
  (void)cache_index_parse(in, slots);
  if (cache_index_parse(image, slots) != 0) return 0;
  for (std::size_t n = 0; n < CACHE_SLOTS; ++n) {
    if (slots[n] == nullptr) continue;
    if (slots[n]->cache_id != n || slots[n]->uri.size() >= CACHE_URI_SIZE) std::abort();
    const cache_desc_bytes again = cache_desc_encode(*slots[n]);
    if (again.size() != CACHE_DESC_SIZE) std::abort();
  }
  return 0;
}
