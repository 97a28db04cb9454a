// One cached document (`cache_elem`) and the screen table of its named parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "browser/tmlparse/page_cache.h"

// Kinds of cached document.
enum _content_type : int32_t {
  CONTENT_TYPE_UNKNOWN = -1,
  CONTENT_TYPE_TML = 0,
  CONTENT_TYPE_XML = 1,
  CONTENT_TYPE_CSS = 2,
  CONTENT_TYPE_IMAGE = 3,
  CONTENT_TYPE_IMAGELIB = 4,
};

// Codes of the cache (the gateway requests' range).
inline constexpr int32_t HTTP_ERR_UNSUPPORTED_TYPE = -32405;
inline constexpr int32_t HTTP_ERR_DATA_FILE_OPEN = -32406;
inline constexpr int32_t HTTP_ERR_CACHE_UPDATE = HTTP_ERR_DATA_FILE_OPEN;
inline constexpr int32_t HTTP_ERR_NO_SPACE = -32409;
inline constexpr int32_t HTTP_ERR_CACHE_DIR = -32412;
inline constexpr int32_t HTTP_ERR_INVALID_TML = -32414;
inline constexpr int32_t HTTP_ERR_VARLIB = -32416;
inline constexpr int32_t HTTP_ERR_CACHE_CLEANUP = -32418;
inline constexpr int32_t HTTP_ERR_UPDATE_CACHE = -32422;
inline constexpr int32_t HTTP_ERR_CACHE_FATAL = -32424;
inline constexpr int32_t HTTP_ERR_CACHE_LIMIT = -32426;
inline constexpr int32_t HTTP_ERR_INVALID_IML = -32427;
inline constexpr int32_t HTTP_ERR_SCREEN_EXISTS = -32431;
inline constexpr int32_t HTTP_ERR_CACHE_VERSION = -32433;
// The reply must wait until the other replies of the session are handled.
inline constexpr int32_t HTTP_DEFER_REPLY = -3;

inline constexpr std::size_t CACHE_SLOTS = 192;
inline constexpr std::size_t CACHE_SERVICE_ID_SIZE = 5;
inline constexpr std::size_t CACHE_ETAG_SIZE = 33;
inline constexpr std::size_t CACHE_URI_SIZE = 129;
inline constexpr std::size_t CACHE_HASH_SIZE = 32;
inline constexpr uint32_t CACHE_NEVER_EXPIRES = 0xFFFFFFFF;

// Longest name of a part; longer names are cut.
inline constexpr std::size_t CACHE_SCREEN_NAME_SIZE = 32;
// The table's room grows by this many records at a time.
inline constexpr std::size_t CACHE_TML_GROWTH = 10;

// One part: where it lies in the data file and its name.
struct cache_screen {
  uint32_t offset = 0;                     // running total of the sizes before it
  uint32_t length = 0;                     // bytes
  char name[CACHE_SCREEN_NAME_SIZE] = {};  // zero-padded, not necessarily terminated
};

// The screen table of one document.
struct cache_tml {
  int16_t allocated = 0;              // records there is room for
  uint32_t fid = 0;                   // data file open for writing during a store
  bool written_over = false;          // that file was there and is written over: its end is cut at close
  std::vector<uint8_t> pending;       // parts' bytes not yet written to the data file
  uint32_t size = 0;                  // bytes registered so far: the next part's offset
  std::vector<cache_screen> screens;  // in registration order; `used` is its size
  std::vector<uint8_t> table_file;    // the screen table file's bytes as last written or read; empty: unknown
};

struct cache_elem {
  char service_id[CACHE_SERVICE_ID_SIZE] = {};
  uint32_t expires = 0;        // UTC seconds; 0 always stale, CACHE_NEVER_EXPIRES never
  uint32_t last_modified = 0;
  uint32_t el_size = 0;        // bytes of the data file
  uint8_t cache_id = 0;        // slot
  int32_t content_type = CONTENT_TYPE_TML;
  bool is_permanent = false;
  bool is_cacheable = false;
  bool is_loading = false;
  bool is_loaded = false;
  bool is_requested = false;
  bool links_loading = false;
  bool is_hashing = false;
  char etag[CACHE_ETAG_SIZE] = {};
  uint8_t hash[CACHE_HASH_SIZE] = {};
  std::unique_ptr<cache_tml> data;  // screen table while stored or read
  uint32_t fd = 0;                  // open data file, 0 when closed
  uint32_t generation = 0;          // use stamp of the open file
  std::string uri;                  // without the service prefix
};
