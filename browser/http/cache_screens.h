// The named parts of a cached document: a TML page's compiled screens, or the
// images of an image library, each a slice of the document's data file. The
// compilers register the parts here while the cache stores the document; the
// table is kept in a file of its own, the data file's name and "_id".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "browser/http/cache_elem.h"
#include "utils/common/result.h"

// Bytes of one record of the screen-table file.
inline constexpr std::size_t CACHE_SCREEN_RECORD_SIZE = 40;

// Registers a part named `scr_name` (cut to 32 characters) of `len` bytes at
// the end of the element's screen table (made when the element has none).
// With `buf`, the bytes are appended to the element's data file, opened for
// writing on first use, and written a block at a time (the rest by
// cache_table_write_pending); without, only the name and size are recorded
// (an image library's data is written by the cache after the index). 0,
// HTTP_ERR_SCREEN_EXISTS for a name already registered, HTTP_ERR_MEMORY when
// the table cannot grow, HTTP_ERR_DATA_FILE_OPEN when the data file cannot be
// opened, HTTP_ERR_NO_SPACE when a block cannot be written.
int http_store_tml(cache_elem* elem, const char* scr_name, const void* buf, uint32_t len);

// Empties the element's table for a new store (making it when missing).
cache_tml& cache_table_prepare(cache_elem* elem);

// Writes the parts' bytes that http_store_tml still holds to the data file;
// due before the file is closed. 0 or HTTP_ERR_NO_SPACE.
int cache_table_write_pending(cache_tml& table);

// Writes the element's table as its "_id" file, through a scratch copy that
// survives a power cut. 0 or HTTP_ERR_NO_SPACE.
int screen_desc_save(cache_elem* elem);
// Removes the "_id" file and its scratch copy. 0 or a file code.
int screen_desc_remove(int cache_id);
// Reads the "_id" file unless the table is in memory. 0 or HTTP_ERR_CACHE_DIR.
int screen_desc_load(cache_elem* elem);
// The records of a screen-table file; HTTP_ERR_CACHE_DIR unless its size is a
// multiple of 40 (and fits the table's count).
zuk::Result<cache_tml> screen_table_parse(std::span<const uint8_t> bytes);

// The record named `name` (in its 32 characters); an empty or absent name
// gives the first record. Null when none.
const cache_screen* screen_find(const cache_tml* table, const char* name);
