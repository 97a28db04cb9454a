#include "browser/http/cache_screens.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "browser/http/cache.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/byte_order.h"
#include "utils/common/errors.h"
#include "utils/files/file_io.h"
#include "utils/tracelog/tracelog.h"

namespace {

// Names compare in their first 32 characters, as the records keep them.
bool same_name(const cache_screen& screen, const char* name) {
  return std::strncmp(screen.name, name, CACHE_SCREEN_NAME_SIZE) == 0;
}

int store_failed(int code, const char* name) {
  TRACE(CACHE, "%s: %s", cvbr_errlow(code), name);
  return code;
}

// Parts are gathered and written a block at a time: a page's screens are
// small, and a write each would be a trip to the disk per screen. Nothing
// refers to the data before the store ends, which writes the rest.
constexpr std::size_t kDataBlock = 16 * 1024;

int write_data(uint32_t fid, const void* buf, std::size_t len) {
  return FileOpFileWrite32(fid, buf, static_cast<uint32_t>(len)) == 0 ? 0 : HTTP_ERR_NO_SPACE;
}

// Appends `buf` to the data file, opened on first use.
int append_data(cache_elem* elem, cache_tml& table, const void* buf, uint32_t len) {
  if (table.fid == 0) {
    char path[FILEOP_MAX_NAME + 1];
    if (!cache_file_name(elem->cache_id, nullptr, path, sizeof path)) return HTTP_ERR_DATA_FILE_OPEN;
    table.pending.clear();
    // A file there already is written over rather than emptied: the host's
    // file system writes a file emptied and filled again out to the disk at
    // its close. The store cuts its end where the new content ends.
    table.written_over = FileOpFileExist(path) == 1 && (table.fid = FileOpFileOpen(path, "r+")) != 0;
    if (!table.written_over) table.fid = FileOpFileOpen(path, "w");
    if (table.fid == 0) return HTTP_ERR_DATA_FILE_OPEN;
  }
  if (len == 0) return 0;
  if (table.pending.size() + len > kDataBlock) {
    if (const int rc = cache_table_write_pending(table); rc != 0) return rc;
  }
  if (len <= kDataBlock) {
    try {
      if (table.pending.capacity() < kDataBlock) table.pending.reserve(kDataBlock);
      const auto* bytes = static_cast<const uint8_t*>(buf);
      table.pending.insert(table.pending.end(), bytes, bytes + len);
      return 0;
    } catch (const std::bad_alloc&) {
      // Written at once, as without the gathering.
    }
  }
  return write_data(table.fid, buf, len);
}

// The "_id" file is replaced through a complete scratch copy "n%08d_id" (the
// names allow 12 characters, no room for the reliable files' suffixes): a
// power cut leaves the old table, or the new one in the scratch copy while
// the table itself is missing, which the reader then takes.
bool scratch_name(int cache_id, char* out, std::size_t size) {
  if (!cache_file_name(cache_id, "_id", out, size)) return false;
  char* base = std::strrchr(out, '/');
  base = base != nullptr ? base + 1 : out;
  *base = 'n';
  return true;
}

int put_table_file(int cache_id, const std::vector<uint8_t>& bytes) {
  char path[FILEOP_MAX_NAME + 1];
  char scratch[FILEOP_MAX_NAME + 1];
  if (!cache_file_name(cache_id, "_id", path, sizeof path) || !scratch_name(cache_id, scratch, sizeof scratch))
    return HTTP_ERR_NO_SPACE;
  if (file_write(scratch, bytes.data(), static_cast<uint32_t>(bytes.size())) != 0) return HTTP_ERR_NO_SPACE;
  if (FileOpFileExist(path) != 0 && FileOpFileRemove(path) != 0) return HTTP_ERR_NO_SPACE;
  return FileOpFileRename(scratch, path) == 0 ? 0 : HTTP_ERR_NO_SPACE;
}

}  // namespace

int screen_desc_remove(int cache_id) {
  char path[FILEOP_MAX_NAME + 1];
  int rc = 0;
  if (scratch_name(cache_id, path, sizeof path) && FileOpFileExist(path) != 0) rc = FileOpFileRemove(path);
  if (cache_file_name(cache_id, "_id", path, sizeof path) && FileOpFileExist(path) != 0 && rc == 0)
    rc = FileOpFileRemove(path);
  return rc;
}

int cache_table_write_pending(cache_tml& table) {
  if (table.pending.empty()) return 0;
  const int rc = table.fid != 0 ? write_data(table.fid, table.pending.data(), table.pending.size()) : HTTP_ERR_NO_SPACE;
  table.pending.clear();
  return rc;
}

cache_tml& cache_table_prepare(cache_elem* elem) {
  if (elem->data == nullptr) elem->data = std::make_unique<cache_tml>();
  cache_tml& table = *elem->data;
  table.pending.clear();
  table.screens.clear();
  table.screens.reserve(CACHE_TML_GROWTH);
  table.allocated = static_cast<int16_t>(CACHE_TML_GROWTH);
  table.size = 0;
  return table;
}

int http_store_tml(cache_elem* elem, const char* scr_name, const void* buf, uint32_t len) {
  if (elem == nullptr || scr_name == nullptr) return HTTP_ERR_MEMORY;
  try {
    if (elem->data == nullptr) cache_table_prepare(elem);
  } catch (const std::bad_alloc&) {
    return store_failed(HTTP_ERR_MEMORY, scr_name);
  }
  cache_tml& table = *elem->data;
  for (const cache_screen& screen : table.screens) {
    if (same_name(screen, scr_name)) return store_failed(HTTP_ERR_SCREEN_EXISTS, scr_name);
  }
  // The offsets are 32-bit: a part that would end beyond them cannot be read back.
  if (len > UINT32_MAX - table.size) return store_failed(HTTP_ERR_MEMORY, scr_name);
  try {
    if (table.screens.size() >= static_cast<std::size_t>(table.allocated)) {
      if (table.allocated > INT16_MAX - static_cast<int>(CACHE_TML_GROWTH)) throw std::bad_alloc();
      table.screens.reserve(static_cast<std::size_t>(table.allocated) + CACHE_TML_GROWTH);
      table.allocated = static_cast<int16_t>(table.allocated + static_cast<int16_t>(CACHE_TML_GROWTH));
    }
  } catch (const std::bad_alloc&) {
    return store_failed(HTTP_ERR_MEMORY, scr_name);
  }
  if (buf != nullptr) {
    const int rc = append_data(elem, table, buf, len);
    if (rc != 0) return store_failed(rc, scr_name);
  }
  cache_screen& screen = table.screens.emplace_back();
  screen.offset = table.size;
  screen.length = len;
  std::memcpy(screen.name, scr_name, strnlen(scr_name, CACHE_SCREEN_NAME_SIZE));
  table.size += len;
  return 0;
}

int screen_desc_save(cache_elem* elem) {
  if (elem->data == nullptr) return HTTP_ERR_NO_SPACE;
  const auto& screens = elem->data->screens;
  try {
    std::vector<uint8_t> bytes(screens.size() * CACHE_SCREEN_RECORD_SIZE);
    for (std::size_t n = 0; n < screens.size(); ++n) {
      const std::span<uint8_t> rec = std::span(bytes).subspan(n * CACHE_SCREEN_RECORD_SIZE, CACHE_SCREEN_RECORD_SIZE);
      zuk::le::write32(rec, 0, screens[n].offset);
      zuk::le::write32(rec, 4, screens[n].length);
      std::memcpy(rec.data() + 8, screens[n].name, CACHE_SCREEN_NAME_SIZE);
    }
    static_assert(8 + CACHE_SCREEN_NAME_SIZE == CACHE_SCREEN_RECORD_SIZE);
    // A page stored again unchanged: its table is on disk already.
    std::vector<uint8_t>& on_disk = elem->data->table_file;
    if (!on_disk.empty() && on_disk == bytes) return 0;
    // Unknown until the new table is in place, so that a failure midway is
    // never taken for the file being as before.
    on_disk.clear();
    if (put_table_file(elem->cache_id, bytes) != 0) return HTTP_ERR_NO_SPACE;
    on_disk = std::move(bytes);
  } catch (const std::bad_alloc&) {
    return HTTP_ERR_NO_SPACE;
  }
  return 0;
}

zuk::Result<cache_tml> screen_table_parse(std::span<const uint8_t> bytes) {
  if (bytes.size() % CACHE_SCREEN_RECORD_SIZE != 0) return zuk::Error{HTTP_ERR_CACHE_DIR};
  const std::size_t count = bytes.size() / CACHE_SCREEN_RECORD_SIZE;
  if (count > static_cast<std::size_t>(INT16_MAX - CACHE_TML_GROWTH)) return zuk::Error{HTTP_ERR_CACHE_DIR};
  cache_tml table;
  try {
    table.screens.resize(count);
  } catch (const std::bad_alloc&) {
    return zuk::Error{HTTP_ERR_CACHE_DIR};
  }
  table.allocated = static_cast<int16_t>(count);
  for (std::size_t n = 0; n < count; ++n) {
    const auto rec = bytes.subspan(n * CACHE_SCREEN_RECORD_SIZE, CACHE_SCREEN_RECORD_SIZE);
    cache_screen& screen = table.screens[n];
    screen.offset = zuk::le::read32(rec, 0);
    screen.length = zuk::le::read32(rec, 4);
    std::memcpy(screen.name, rec.data() + 8, CACHE_SCREEN_NAME_SIZE);
  }
  return table;
}

int screen_desc_load(cache_elem* elem) {
  if (elem->data != nullptr && !elem->data->screens.empty()) return 0;
  char path[FILEOP_MAX_NAME + 1];
  char scratch[FILEOP_MAX_NAME + 1];
  if (!cache_file_name(elem->cache_id, "_id", path, sizeof path) || !scratch_name(elem->cache_id, scratch, sizeof scratch))
    return HTTP_ERR_CACHE_DIR;
  if (FileOpFileExist(path) == 0 && FileOpFileExist(scratch) != 0) (void)FileOpFileRename(scratch, path);
  const uint32_t fid = FileOpFileOpen(path, "r");
  if (fid == 0) return HTTP_ERR_CACHE_DIR;
  void* buf = nullptr;
  uint32_t size = 0;
  const int rc = file_read_fd(fid, &buf, &size);
  FileOpFileClose(fid);
  if (rc != 0) return HTTP_ERR_CACHE_DIR;
  const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(buf), buf != nullptr ? size : 0);
  auto table = screen_table_parse(bytes);
  if (table) {
    try {
      table->table_file.assign(bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
      // Left unknown: the next store writes the table.
    }
  }
  std::free(buf);
  if (!table) return table.error();
  try {
    elem->data = std::make_unique<cache_tml>(std::move(table.value()));
  } catch (const std::bad_alloc&) {
    return HTTP_ERR_CACHE_DIR;
  }
  return 0;
}

const cache_screen* screen_find(const cache_tml* table, const char* name) {
  if (table == nullptr || table->screens.empty()) return nullptr;
  if (name == nullptr || name[0] == 0) return &table->screens.front();
  for (const cache_screen& screen : table->screens)
    if (same_name(screen, name)) return &screen;
  return nullptr;
}
