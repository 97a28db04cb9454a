/*
 * Keeps the list of offline posts and the stored file in step. Saving, compressing and replacing
 * go through rewrite, which has a callback fill a scratch file and then commits it as the new
 * content. Save and compress change the list only once that has succeeded, so a failed write
 * leaves offsets that still fit the old file. Posts marked deleted keep their bytes and their list
 * entry until a compress or purge drops both. Save, compress and purge then recompute
 * offline_storage_size from the list.
 */
#include "browser/http/offline_store.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "browser/http/cache.h"
#include "browser/http/http_parser.h"
#include "browser/http/posts_vars.h"
#include "browser/services/service_updates_query.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/common_globals.h"
#include "utils/common/module_state.h"
#include "utils/files/file_io.h"
#include "utils/files/rfile.h"

namespace {

offline_store store;

const zuk::StateReset reset_offline_store{"offline_store", [] { store.reset(); }};

bool exists(const std::string& path) { return !path.empty() && FileOpFileExist(path.c_str()) == 1; }

// Where the last listed record ends: a new record goes there.
uint32_t listed_end() {
  // Posts marked deleted count as well, because their bytes are still in the file.
  if (store.posts.empty()) return 0;
  return store.posts.back().offset + store.posts.back().size;
}

// Writes the store's next content into the scratch file through `fill` and
// puts it in place as the new "posts", the old one becoming "postsbak".
// Until the last rename "posts" (or, after a cut, "postsbak") holds the old
// content whole.
template <typename Fill>
bool rewrite(Fill&& fill) {
  const std::string posts = offline_path(OFFLINE_POSTS_FILE);
  const std::string scratch = offline_path(OFFLINE_POSTS_SCRATCH);
  if (posts.empty() || scratch.empty()) return false;
  const uint32_t fid = FileOpFileOpen(scratch.c_str(), "w");
  if (fid == 0) return false;
  const bool filled = fill(fid);
  FileOpFileClose(fid);
  // The reliable-file helpers commit their own scratch copy.
  const std::string staged = posts + "tmp";
  // A leftover staged file goes first, then the scratch file takes the staged name, and
  // rfile_commit_write puts it in place. The chain stops at the first failure, so a scratch file
  // that was not filled completely is never renamed.
  bool ok = filled && (!exists(staged) || FileOpFileRemove(staged.c_str()) >= 0) &&
            FileOpFileRename(scratch.c_str(), staged.c_str()) >= 0 && rfile_commit_write(posts.c_str()) >= 0;
  // After a successful rename the scratch name is gone, hence the check.
  if (!ok && exists(scratch)) FileOpFileRemove(scratch.c_str());
  return ok;
}

bool write_all(uint32_t fid, const uint8_t* data, uint32_t size) {
  return size == 0 || FileOpFileWrite32(fid, data, size) == 0;
}

}  // namespace

void offline_store::reset() { posts.clear(); }

offline_store& offline_store_glob() { return store; }

std::string offline_path(const char* name) {
  char path[FILEOP_MAX_NAME + 1];
  if (FileOpFileName(ST_HTTP_CACHE, name, path, sizeof path) != 0) return {};
  return path;
}

uint32_t offline_total() {
  uint32_t total = 0;
  for (const offline_post_info& p : store.posts)
    if (!p.is_deleted) total += p.size;
  return total;
}

void offline_total_refresh() { offline_storage_size = static_cast<int32_t>(offline_total()); }

bool offline_post_of(const offline_post_info& info, const char* service) {
  if (service == nullptr || service[0] == 0 || std::strcmp(service, CACHE_SYSTEM_SERVICE) == 0) return true;
  return std::strcmp(info.service_id, service) == 0;
}

offline_post_info* offline_listed(const offline_post_info* p) {
  // Compares addresses without reading `p`. std::list keeps an entry's address through additions
  // and the removal of others, so a pointer stays good while its entry is listed.
  for (offline_post_info& info : store.posts)
    if (&info == p) return &info;
  return nullptr;
}

uint32_t offline_open_read() {
  const std::string posts = offline_path(OFFLINE_POSTS_FILE);
  return posts.empty() ? 0 : rfile_open_read(posts.c_str());
}

bool offline_read_record(uint32_t fid, const offline_post_info& info, std::vector<uint8_t>& out) {
  try {
    out.resize(info.size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return read_block(fid, out.data(), info.size, static_cast<int32_t>(info.offset)) == 0;
}

int offline_post_save(uint32_t post_id, const char* service_id, const char* uri, uint8_t* request, uint32_t size,
                      const char* desc) {
  offline_post_info info;
  offline_post_header h;
  h.size = static_cast<uint32_t>(OFFLINE_POST_HEADER_SIZE) + size;
  h.post_id = post_id;
  h.time = http_parser_time_get_gmt();
  offline_post_copy(h.uri, uri);
  char sender[URL_MAX_LENGTH + 1];
  // An unreadable current address leaves the sender empty, and one that cannot be cleaned up is
  // blanked.
  if (posts_read_text("cvbr.current_uri", sender) && url_cleanup(sender, h.sender) != 0) h.sender[0] = 0;
  offline_post_copy(h.service_id, service_id);
  offline_post_copy(h.service_name, ServiceNameOf(service_id));
  offline_post_copy(h.desc, desc);
  // The header goes into the 600 bytes the caller left before the request, so that one write
  // stores the whole record.
  uint8_t* record = request - OFFLINE_POST_HEADER_SIZE;
  offline_post_header_write(h, std::span<uint8_t, OFFLINE_POST_HEADER_SIZE>(record, OFFLINE_POST_HEADER_SIZE));

  const uint32_t end = listed_end();
  const bool written = rewrite([&](uint32_t out) {
    // Only the listed bytes are copied; with an empty list the old file is not opened at all and
    // the record starts at 0.
    if (end != 0) {
      const uint32_t in = offline_open_read();
      if (in == 0) return false;
      void* old = nullptr;
      const bool copied = file_read_block(in, &old, end, 0) == 0 && write_all(out, static_cast<uint8_t*>(old), end);
      std::free(old);
      FileOpFileClose(in);
      if (!copied) return false;
    }
    return write_all(out, record, h.size);
  });
  if (!written) return HTTP_ERR_POST_STORE;

  info.version = OFFLINE_POST_VERSION;
  info.post_id = post_id;
  info.offset = end;
  info.size = h.size;
  offline_post_copy(info.service_id, h.service_id);
  offline_post_copy(info.service_name, h.service_name);
  offline_post_copy(info.desc, h.desc);
  try {
    store.posts.push_back(info);
  } catch (const std::bad_alloc&) {
    // The file holds it: the next start lists it.
    return HTTP_ERR_MEMORY;
  }
  offline_total_refresh();
  return 0;
}

// The list is left alone, so its offsets describe the earlier image until it is rebuilt.
int offline_store_write(std::span<const uint8_t> image) {
  const bool written =
      rewrite([&](uint32_t out) { return write_all(out, image.data(), static_cast<uint32_t>(image.size())); });
  return written ? 0 : HTTP_ERR_POSTS_COMPRESS;
}

int offline_post_purge() {
  const std::string posts = offline_path(OFFLINE_POSTS_FILE);
  if (posts.empty()) return HTTP_ERR_POSTS_COMPRESS;
  // The working copy may hold an older version: it goes before the file, so
  // that a cut in between never brings that version back.
  for (const std::string& name :
       {offline_path(OFFLINE_POSTS_SCRATCH), posts + "tmp", offline_path(OFFLINE_POSTS_BACKUP), posts}) {
    // Missing files are skipped. The first failed removal ends the purge with the list untouched.
    if (exists(name) && FileOpFileRemove(name.c_str()) < 0) return HTTP_ERR_POSTS_COMPRESS;
  }
  store.posts.clear();
  offline_total_refresh();
  return 0;
}

int offline_storage_compress() {
  // With no live bytes there is nothing to copy, so the files are removed instead of leaving an
  // empty one.
  if (offline_total() == 0) return offline_post_purge();
  const bool written = rewrite([](uint32_t out) {
    const uint32_t in = offline_open_read();
    if (in == 0) return false;
    std::vector<uint8_t> record;
    bool ok = true;
    for (const offline_post_info& p : store.posts) {
      if (p.is_deleted) continue;
      // Offsets still refer to the old file here; they change only after the commit.
      if (!offline_read_record(in, p, record) || !write_all(out, record.data(), p.size)) {
        ok = false;
        break;
      }
    }
    FileOpFileClose(in);
    return ok;
  });
  if (!written) return HTTP_ERR_POSTS_COMPRESS;
  uint32_t offset = 0;
  for (auto it = store.posts.begin(); it != store.posts.end();) {
    if (it->is_deleted) {
      it = store.posts.erase(it);
      continue;
    }
    // With sizes 700, 650 (deleted) and 800, the last post moves from offset 1350 to 700.
    it->offset = offset;
    offset += it->size;
    ++it;
  }
  offline_total_refresh();
  return 0;
}
