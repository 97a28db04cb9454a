// Storing a reply in its element's data file by content type.
#include <cstdio>
#include <vector>

#include "browser/http/cache.h"
#include "browser/http/cache_screens.h"
#include "browser/http/http_request.h"
#include "browser/tmlparse/iml_parse.h"
#include "browser/tmlparse/tml_compile.h"
#include "browser/http/cache_state.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/errors.h"
#include "utils/files/file_io.h"
#include "utils/tracelog/tracelog.h"

namespace {

// One TML store at a time: the compiler's parts go to the element being stored.
class TmlStoreRun {
 public:
  // Held for the whole compile and cleared on each way out of cache_store_tml, early returns
  // included, so that a failed store does not leave later ones deferred.
  TmlStoreRun() { cache_glob().tml_store_running = true; }
  ~TmlStoreRun() { cache_glob().tml_store_running = false; }
  TmlStoreRun(const TmlStoreRun&) = delete;
  TmlStoreRun& operator=(const TmlStoreRun&) = delete;
};

// Writes what the parts still hold and closes the data file; 0 or
// HTTP_ERR_NO_SPACE. The block gathering them goes too: the table stays with
// the element as long as it is cached.
int close_store_file(cache_tml& table) {
  int rc = cache_table_write_pending(table);
  table.pending = std::vector<uint8_t>();
  // Only after the pending bytes are out does the file have its full new length; one written over
  // is then cut to table.size, or the tail of longer earlier data would stay behind.
  if (rc == 0 && table.fid != 0 && table.written_over && FileOpFileChSize(table.fid, table.size) != 0)
    rc = HTTP_ERR_NO_SPACE;
  // Closed on failure too; a fid of 0 means no file was opened, as when the compiler registered no
  // bytes.
  if (table.fid != 0) FileOpFileClose(table.fid);
  table.fid = 0;
  table.written_over = false;
  return rc;
}

}  // namespace

int cache_store(cache_elem* elem, uint8_t* content, uint32_t len) {
  // An empty reply is an error only for an element still loading; otherwise the data stored before
  // stays in use.
  if (content == nullptr || len == 0) return elem->is_loading ? HTTP_ERR_NOT_CACHED : 0;
  cache_closefd(elem);
  switch (elem->content_type) {
    case CONTENT_TYPE_TML:
      return cache_store_tml(elem, content, len);
    case CONTENT_TYPE_XML:
    case CONTENT_TYPE_CSS:
    case CONTENT_TYPE_IMAGE:
      return cache_save(elem, content, len);
    case CONTENT_TYPE_IMAGELIB:
      return cache_store_iml(elem, content, len);
    default:
      return HTTP_ERR_UNSUPPORTED_TYPE;
  }
}

int cache_store_tml(cache_elem* elem, uint8_t* content, uint32_t len) {
  // Tested before the guard is made: a guard built here for a refused store would, when destroyed,
  // clear the flag of the store still running.
  if (cache_glob().tml_store_running) return HTTP_DEFER_REPLY;
  const TmlStoreRun run;
  int rc = 0;
  try {
    cache_table_prepare(elem);
  } catch (const std::bad_alloc&) {
    return HTTP_ERR_MEMORY;
  }
  TRACE(CACHE, "tml_parse_tml(%s)", elem->uri.c_str());
  rc = tml_parse_tml(content, len, elem->uri.c_str(), http_links_list(), elem);
  cache_tml& table = *elem->data;
  // Closed before the compiler's result is looked at, so that a page that does not compile leaves
  // no data file open.
  const int written = close_store_file(table);
  elem->el_size = table.size;
  TRACE(CACHE, "tml_parse_tml() = %d", rc);
  if (rc < 0) return HTTP_ERR_INVALID_TML;
  if (written != 0) {
    TRACE(CACHE, "%s: %s", cvbr_errlow(written), elem->uri.c_str());
    return HTTP_ERR_INVALID_TML;
  }
  if (screen_desc_save(elem) != 0) return HTTP_ERR_INVALID_TML;
  // Bit 0 of a result that is not negative marks the page cacheable: 1 and 3 do, 0 and 2 do not.
  elem->is_cacheable = (rc & 1) != 0;
  return 0;
}

int cache_store_iml(cache_elem* elem, uint8_t* content, uint32_t len) {
  try {
    cache_table_prepare(elem);
  } catch (const std::bad_alloc&) {
    return HTTP_ERR_INVALID_IML;
  }
  TRACE(CACHE, "iml_parse(%s)", elem->uri.c_str());
  const int header = iml_parse(content, len, elem->uri.c_str(), elem);
  TRACE(CACHE, "iml_parse ret = %d", header);
  // The header's length must lie within the content, or the subtraction below would wrap.
  if (header < 0 || static_cast<uint32_t>(header) > len) return HTTP_ERR_INVALID_IML;
  const uint32_t rest = len - static_cast<uint32_t>(header);
  // The sizes registered from the index must add up to the data after it: with len 1000 and a
  // header of 200, the parts must total 800.
  if (elem->data->size != rest) {
    TRACE(CACHE, "Incorrect tml size: %d != (%d - %d)", static_cast<int>(elem->data->size), static_cast<int>(len),
          header);
    return HTTP_ERR_INVALID_IML;
  }
  // Only the bytes after the header are saved, so part offsets count from the start of the data
  // file.
  const int rc = cache_save(elem, content + header, rest);
  if (rc != 0) {
    TRACE(CACHE, "Unable to write on disk");
    return rc;
  }
  if (screen_desc_save(elem) != 0) {
    TRACE(CACHE, "screen_desc_save failed");
    return HTTP_ERR_INVALID_IML;
  }
  return 0;
}

int cache_save(cache_elem* elem, const uint8_t* content, uint32_t len) {
  char path[FILEOP_MAX_NAME + 1];
  if (!cache_file_name(elem->cache_id, nullptr, path, sizeof path)) return HTTP_ERR_NO_SPACE;
  if (file_write(path, content, len) != 0) return HTTP_ERR_NO_SPACE;
  // Set only once the file is written; read_document checks each part's range against it.
  elem->el_size = len;
  return 0;
}
