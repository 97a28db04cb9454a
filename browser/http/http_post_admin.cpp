// The stored posts as the engine's built-in functions handle them:
// cancelling one, purging a service's, and printing them.
#include <cstring>
#include <vector>

#include "browser/http/cache.h"
#include "browser/http/http_client.h"
#include "browser/http/http_post.h"
#include "browser/http/offline_store.h"
#include "browser/http/posts_vars.h"
#include "browser/services/services.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/files/file_io.h"

// Until another function is installed the entry returns -1, which http_print reports as
// HTTP_ERR_POST_PROCESSING.
zuk::Entry<int(rnm_cx* rnm, int present)> http_print_posts_entry{"RnmPrintOfflinePosts",
                                                                 [](rnm_cx*, int) { return -1; }};

namespace {

// Passes the code through unchanged, so callers can report and return in one step; zero and
// positive codes are not reported.
int reported(int code) {
  if (code < 0) http_error(code, nullptr);
  return code;
}

// The header of `info` in the open store names the same post.
bool header_readable(uint32_t fid, const offline_post_info& info) {
  // The header's length depends on the version it was stored with. A length of zero, or a post
  // smaller than its header, counts as unreadable.
  std::vector<uint8_t> bytes(offline_post_header_size(info.version));
  if (bytes.empty() || info.size < bytes.size()) return false;
  if (read_block(fid, bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<int32_t>(info.offset)) != 0)
    return false;
  const auto h = offline_post_header_read(bytes);
  // Comparing id and size shows that the listed offset still leads to this post before the store
  // is rewritten.
  return h && h->post_id == info.post_id && h->size == info.size;
}

// Marks the posts that `pick` chooses deleted and compresses the store; on
// failure every mark is taken back. 0, `unreadable` or -32429.
template <typename Pick>
int remove_posts(Pick&& pick, int unreadable) {
  // Points into the store's list, so entries must stay in place while these pointers are used to
  // set the marks and take them back.
  std::vector<offline_post_info*> chosen;
  for (offline_post_info& info : offline_store_glob().posts)
    if (!info.is_deleted && pick(info)) chosen.push_back(&info);
  if (chosen.empty()) return 0;
  const uint32_t fid = offline_open_read();
  bool readable = fid != 0;
  // All chosen headers are checked before the first mark is set: one unreadable post leaves the
  // whole selection untouched.
  for (const offline_post_info* info : chosen) readable = readable && header_readable(fid, *info);
  if (fid != 0) FileOpFileClose(fid);
  if (!readable) return unreadable;
  for (offline_post_info* info : chosen) info->is_deleted = true;
  // Marking changes which posts count, and http_post measures free room by this total, so it is
  // refreshed after marking and again after undoing.
  offline_total_refresh();
  if (const int rc = offline_storage_compress(); rc != 0) {
    for (offline_post_info* info : chosen) info->is_deleted = false;
    offline_total_refresh();
    return rc;
  }
  return 0;
}

}  // namespace

int http_cancel(uint32_t post_id) {
  char page[URL_MAX_LENGTH + 1];
  if (!posts_read_text("cvbr.current_uri", page)) return reported(HTTP_ERR_VARLIB);
  const char* service = ServiceGetCurrent();
  offline_post_info* found = nullptr;
  if (service != nullptr) {
    for (offline_post_info& info : offline_store_glob().posts)
      if (!info.is_deleted && info.post_id == post_id && offline_post_of(info, service)) {
        // The service has to match too: another service's post with this id is reported as not
        // found, as is any id when there is no current service.
        found = &info;
        break;
      }
  }
  if (found == nullptr) return reported(HTTP_ERR_POST_NOT_FOUND);
  // Picks by address rather than by id, so exactly the entry found above is removed even if an id
  // occurs twice.
  const int rc = remove_posts([found](const offline_post_info& info) { return &info == found; },
                              HTTP_ERR_POSTS_COMPRESS);
  return reported(rc != 0 ? HTTP_ERR_POSTS_COMPRESS : 0);
}

int http_post_purge() {
  if (offline_store_glob().posts.empty()) return 0;
  char page[URL_MAX_LENGTH + 1];
  if (!posts_read_text("cvbr.current_uri", page)) return reported(HTTP_ERR_VARLIB);
  // On an embedded page the purge goes to offline_post_purge without regard to the current
  // service; elsewhere only the current service's posts are chosen.
  if ((url_classify(page) & URL_EMBEDDED) != 0) return reported(offline_post_purge());
  const char* service = ServiceGetCurrent();
  if (service == nullptr) return reported(HTTP_ERR_POST_PROCESSING);
  return reported(
      remove_posts([service](const offline_post_info& info) { return offline_post_of(info, service); },
                   HTTP_ERR_POST_PROCESSING));
}

int http_print(rnm_cx* rnm) {
  const char* service = ServiceGetCurrent();
  if (service == nullptr) return reported(HTTP_ERR_POST_PROCESSING);
  int present = 0;
  for (const offline_post_info& info : offline_store_glob().posts)
    if (!info.is_deleted && offline_post_of(info, service)) present = 1;
  // The entry is called even when the service has no posts; `present` is then 0.
  if (http_print_posts_entry(rnm, present) != 0) return reported(HTTP_ERR_POST_PROCESSING);
  return 0;
}
