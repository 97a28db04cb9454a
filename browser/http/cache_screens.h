// The named parts of a cached document: a TML page's compiled screens, or the
// images of an image library, each a slice of the document's data file. The
// compilers register the parts here while the cache stores the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "browser/tmlparse/page_cache.h"

// Failure codes of the screen table.
inline constexpr int32_t HTTP_ERR_DATA_FILE_OPEN = -32406;
inline constexpr int32_t HTTP_ERR_SCREEN_EXISTS = -32431;

// Longest name of a part; longer names are cut.
inline constexpr std::size_t CACHE_SCREEN_NAME_SIZE = 32;
// The table's room grows by this many records at a time.
inline constexpr std::size_t CACHE_TML_GROWTH = 10;

// One part: where it lies in the data file and its name.
struct cache_screen {
  uint32_t offset = 0;                    // running total of the sizes before it
  uint32_t length = 0;                    // bytes
  char name[CACHE_SCREEN_NAME_SIZE] = {};  // zero-padded, not necessarily terminated
};

// The screen table of one document.
struct cache_tml {
  uint32_t size = 0;                  // bytes registered so far: the next part's offset
  std::vector<cache_screen> screens;  // in registration order
};

// One cached document, as far as the compilers reach it.
struct cache_elem {
  cache_tml table;
};

// Registers a part named `scr_name` (cut to 32 characters) of `len` bytes at
// the end of the element's screen table. With `buf`, the bytes are appended to
// the element's data file too; without, only the name and size are recorded
// (an image library's data is written by the cache after the index). 0, or
// HTTP_ERR_SCREEN_EXISTS when the name is already registered, HTTP_ERR_MEMORY
// when the table cannot grow, HTTP_ERR_DATA_FILE_OPEN when the data file
// cannot be written.
int http_store_tml(cache_elem* elem, const char* scr_name, const void* buf, uint32_t len);
