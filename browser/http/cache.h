// The page cache: at most 192 elements in slots, each with a data file
// "c%08d" and a 224-byte descriptor in the index file "cache.bin".
#pragma once

#include <cstdint>

#include "browser/http/cache_elem.h"
#include "utils/common/result.h"

inline constexpr char CACHE_INDEX_FILE[] = "cache.bin";
inline constexpr char CACHE_IDLE_PAGE[] = "/vas/services/idle.tml";
inline constexpr char CACHE_SYSTEM_SERVICE[] = "SYST";
inline constexpr char CACHE_WRONG_ETAG[] = "--wrong etag--";
// At most this many data files stay open.
inline constexpr int CACHE_MAX_OPEN_FILES = 5;

// Erases the cache directory but for "posts" and "postsbak", makes it again
// and writes a fresh index. 0 or HTTP_ERR_CACHE_DIR.
int cache_init();
// Loads the index into the slots. 0 or HTTP_ERR_CACHE_UPDATE, traced unless
// there is no index at all (a blank terminal's).
int cache_load();
// Reads the index (from its working copy when damaged, telling the engine).
// 0, HTTP_ERR_CACHE_VERSION, HTTP_ERR_CACHE_FATAL or HTTP_ERR_MEMORY;
// FILEOP_ERR_FILE_NOT_FOUND when neither the index nor its copy exists.
int cache_file_load();
// Writes an index of free slots. 0 or a file code.
int cache_file_create();
// Writes the descriptor of `slot` (its element's, or a free one). 0 or
// HTTP_ERR_CACHE_FATAL; on failure memory and file keep the old descriptor.
int cache_desc_write(int slot);

// The element in `slot`, null when free or out of range.
cache_elem* cache_slot(int slot);
// Full path of the element's data file (with `suffix` after it) into `out`;
// empty for a slot out of range. False when it cannot be named.
bool cache_file_name(int cache_id, const char* suffix, char* out, std::size_t size);

cache_elem* cache_find_by_uri(const char* uri, const char* service);
zuk::Result<cache_elem*> cache_find_create(const char* uri, const char* service);
// Fullness in percents.
int full_percents();
// 0 usable as it is, -1 not cacheable, -2 to be fetched.
int cache_validate(const cache_elem* elem);
int cache_update(cache_elem* elem);
// Frees the element; with HTTP_ERR_NOT_CACHED, HTTP_ERR_INVALID_TML or
// HTTP_ERR_INVALID_IML its files and descriptor go too.
void cache_remove(cache_elem* elem, int code);

// The open data file for reading (0 when it cannot be opened); stamps it.
uint32_t cache_getfd(cache_elem* elem);
void cache_closefd(cache_elem* elem);
void cache_fini();

// UTC seconds now.
uint32_t cache_utc_now();

using cache_validator = int (*)(cache_elem* elem, void* data);
int cache_clean(cache_validator validator, void* data, const char* service);

// Refreshes: the cache requestor, its callbacks, the pass end.
int cache_update_start(cache_elem* elem, const char* service, int bypass);
int cache_update_process(uint8_t* content, uint32_t len, cache_elem* elem);
int cache_update_error(int code, cache_elem* elem);
void cache_update_finish();
void cache_links_finalize(int success);

// The embedded install pass.
void cache_purge_embedded();
void cache_revert_embedded();
void cache_cleanup_embedded(int clean_not_loaded);

int cache_hashmac_verify();

// Stores a reply into the element's data file by its content type.
int cache_store(cache_elem* elem, uint8_t* content, uint32_t len);
int cache_store_tml(cache_elem* elem, uint8_t* content, uint32_t len);
int cache_store_iml(cache_elem* elem, uint8_t* content, uint32_t len);
int cache_save(cache_elem* elem, const uint8_t* content, uint32_t len);
