// The index file on disk: creating, loading (with recovery from its working
// copy) and writing one descriptor.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "browser/cvbr/cache_guard.h"
#include "browser/http/cache.h"
#include "browser/http/cache_state.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/errors.h"
#include "utils/files/file_io.h"
#include "utils/files/rfile.h"
#include "utils/tracelog/tracelog.h"

namespace {

bool index_path(char* out, std::size_t size) {
  return FileOpFileName(ST_HTTP_CACHE, CACHE_INDEX_FILE, out, static_cast<int>(size)) == 0;
}

// Parses the open file's content into the slots and the image.
int load_from(uint32_t fid) {
  cache_state& g = cache_glob();
  void* buf = nullptr;
  uint32_t size = 0;
  int rc = file_read_fd(fid, &buf, &size);
  FileOpFileClose(fid);
  if (rc != 0) return rc == -33008 ? HTTP_ERR_MEMORY : HTTP_ERR_CACHE_FATAL;
  const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(buf), buf != nullptr ? size : 0);
  rc = cache_index_parse(bytes, g.slots);
  if (rc == 0) std::memcpy(g.image.data(), bytes.data(), CACHE_INDEX_SIZE);
  std::free(buf);
  return rc;
}

}  // namespace

int cache_file_create() {
  cache_state& g = cache_glob();
  cache_header_encode(std::span(g.image).first<CACHE_HEADER_SIZE>());
  const cache_desc_bytes free_desc = cache_desc_free();
  for (std::size_t n = 0; n < CACHE_SLOTS; ++n)
    std::memcpy(g.image.data() + cache_desc_offset(n), free_desc.data(), CACHE_DESC_SIZE);
  char path[FILEOP_MAX_NAME + 1];
  if (!index_path(path, sizeof path)) return HTTP_ERR_CACHE_DIR;
  return rfile_write(path, g.image.data(), static_cast<int>(g.image.size()));
}

int cache_file_load() {
  char path[FILEOP_MAX_NAME + 1];
  if (!index_path(path, sizeof path)) return HTTP_ERR_CACHE_FATAL;
  const uint32_t fid = rfile_open_read(path);
  // A blank or cleaned terminal has no index yet: nothing is lost.
  if (fid == 0 && !rfile_exists(path)) return FILEOP_ERR_FILE_NOT_FOUND;
  int rc = fid != 0 ? load_from(fid) : HTTP_ERR_CACHE_FATAL;
  if (rc == 0 || rc == HTTP_ERR_MEMORY) return rc;
  // The working copy, once: when it is sound the engine hears of the recovery.
  const uint32_t backup = rfile_try_backup(path);
  if (backup == 0) return rc;
  rc = load_from(backup);
  if (rc == 0) CvbrCacheRecovered();
  return rc;
}

int cache_desc_write(int slot) {
  if (slot < 0 || slot >= static_cast<int>(CACHE_SLOTS)) return HTTP_ERR_CACHE_FATAL;
  cache_state& g = cache_glob();
  const cache_elem* elem = g.slots[static_cast<std::size_t>(slot)].get();
  const cache_desc_bytes desc = elem != nullptr ? cache_desc_encode(*elem) : cache_desc_free();
  uint8_t* at = g.image.data() + cache_desc_offset(static_cast<std::size_t>(slot));
  // The file holds this descriptor already (a page stored again unchanged).
  if (std::equal(desc.begin(), desc.end(), at)) return 0;
  cache_desc_bytes old;
  std::memcpy(old.data(), at, CACHE_DESC_SIZE);
  std::memcpy(at, desc.data(), CACHE_DESC_SIZE);
  char path[FILEOP_MAX_NAME + 1];
  int rc = index_path(path, sizeof path) ? 0 : HTTP_ERR_CACHE_FATAL;
  // The image is the file as last written, so the new version is written
  // whole from it: no copy of the file read back first.
  if (rc == 0) rc = rfile_write(path, g.image.data(), static_cast<int>(g.image.size()));
  if (rc != 0) {
    std::memcpy(at, old.data(), CACHE_DESC_SIZE);
    TRACE(CACHE, "%s (%d)", cvbr_strerror(HTTP_ERR_CACHE_FATAL), rc);
    return HTTP_ERR_CACHE_FATAL;
  }
  return 0;
}

int cache_load() {
  const int rc = cache_file_load();
  if (rc == FILEOP_ERR_FILE_NOT_FOUND) return HTTP_ERR_CACHE_UPDATE;  // a new cache starts quietly
  if (rc != 0) {
    TRACE(CACHE, "%s: %s", CACHE_INDEX_FILE, cvbr_strerror(rc));
    return HTTP_ERR_CACHE_UPDATE;
  }
  return 0;
}

int cache_init() {
  cache_fini();
  for (auto& slot : cache_glob().slots) slot.reset();
  char dir[FILEOP_MAX_NAME + 1];
  int rc = FileOpDirPath(ST_HTTP_CACHE, dir, sizeof dir);
  if (rc == 0) {
    file_filter posts{{}, "posts"};
    file_filter postsbak{{}, "postsbak"};
    list_head keep;
    list_init(&keep);
    list_add_tail(&posts.list, &keep);
    list_add_tail(&postsbak.list, &keep);
    rc = file_erase_dir(dir, &keep);
    if (rc == FILEOP_ERR_PATH_NOT_FOUND || rc == FILEOP_ERR_FILE_NOT_FOUND) rc = 0;  // no directory yet
  }
  if (rc == 0) rc = path_init(dir);
  if (rc == 0) rc = cache_file_create();
  if (rc != 0) {
    TRACE(CACHE, "%s: %s (%d)", CACHE_INDEX_FILE, cvbr_strerror(HTTP_ERR_CACHE_DIR), rc);
    return HTTP_ERR_CACHE_DIR;
  }
  return 0;
}
