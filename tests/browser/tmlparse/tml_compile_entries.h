// What the compiler needs of the page cache, as its tests and fuzzers give
// it: compiled screens handed to `store`, linked documents taken, and one
// small style sheet for every address, so that a page gets past its embedded
// style sheet into the compiler.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "browser/tmlparse/page_cache.h"

using tml_store_part_fn = int (*)(cache_elem* elem, const char* scr_name, const void* buf, uint32_t len);

inline void tml_compile_install_entries(tml_store_part_fn store) {
  page_cache_store_part.install(store);
  page_cache_retrieve_link.install([](tml_resource_struct*) { return 0; });
  page_cache_uri2data.install([](const char*, uint8_t** data) {
    static constexpr char kSheet[] = "screen { color: black }\n";
    *data = static_cast<uint8_t*>(std::malloc(sizeof kSheet));
    if (*data == nullptr) return HTTP_ERR_MEMORY;
    std::memcpy(*data, kSheet, sizeof kSheet);
    return static_cast<int>(sizeof kSheet - 1);
  });
}
