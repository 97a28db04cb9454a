#include "browser/http/http_offline.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "browser/cfgm/cfgm.h"
#include "browser/http/http_client.h"
#include "browser/http/http_client_state.h"
#include "browser/http/offline_store.h"
#include "browser/http/posts_vars.h"
#include "browser/services/service_updates_query.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/container_of.h"
#include "utils/common/errors.h"
#include "utils/files/file_io.h"
#include "utils/tracelog/tracelog.h"

namespace {

// Missing counts as yes; only a value beginning with n in either case is no.
bool pool_wanted() {
  char text[8];
  if (!posts_read_text("cvbr.connect.pool_off", text)) return true;
  return std::tolower(static_cast<unsigned char>(text[0])) != 'n';
}

int offline_post_process(uint8_t*, uint32_t, void* data);

// Whether a stored post sent in this connection still awaits its reply.
bool post_reply_awaited() {
  const list_head* sent = &http_client_glob().rq_sent_lh;
  for (const list_head* at = sent->next; at != sent; at = at->next)
    if (ZUK_CONTAINER_OF(at, const http_request, list)->rq_update == offline_post_process) return true;
  return false;
}

// Takes the answered posts out of "posts". 0, or -32429 with them still
// marked, for the end of the connection to try again.
int remove_answered() {
  const auto& posts = offline_store_glob().posts;
  if (std::none_of(posts.begin(), posts.end(), [](const offline_post_info& p) { return p.is_deleted; })) return 0;
  return offline_storage_compress();
}

// Once the last awaited reply to a stored post is read (or the replies stop
// being read), the answered posts leave the store: before any later reply
// writes (the pages it brings into the cache), so that only a cut between
// a reply and this removal sends a post again.
void remove_answered_when_done(bool replies_end) {
  if (!replies_end && post_reply_awaited()) return;
  if (const int rc = remove_answered(); rc != 0) TRACE(HTTP_CLIENT, "%s", cvbr_strerror(rc));
}

// The reply to a stored post: it is gone from the store's count, and from
// the store once no other stored post awaits its reply.
int offline_post_process(uint8_t*, uint32_t, void* data) {
  auto* info = static_cast<offline_post_info*>(data);
  info->is_deleted = true;
  offline_total_refresh();
  http_client_glob().is_post_sent = true;
  remove_answered_when_done(false);
  return 0;
}

// Stops the processing of replies; the post stays stored.
int offline_post_error(int code, void*) {
  remove_answered_when_done(true);
  return code;
}

// The post stays stored, and the replies after it are read.
int offline_post_error_bypass(int, void*) {
  remove_answered_when_done(false);
  return 0;
}

// Sends one stored post, its reply awaited. The store is opened for each
// post: replies read to make room for it may have rewritten the store, and
// moved its records.
int it_post_send_one(offline_post_info& info, int bypass) {
  TRACE(HTTP_CLIENT, "Sending offline post # %lu", static_cast<unsigned long>(info.post_id));
  const uint32_t fid = offline_open_read();
  if (fid == 0) return HTTP_ERR_POST_PROCESSING;
  std::vector<uint8_t> record;
  const bool read = offline_read_record(fid, info, record);
  FileOpFileClose(fid);
  if (!read) return HTTP_ERR_MEMORY;
  const auto header = offline_post_header_read(record);
  if (!header) return HTTP_ERR_MEMORY;
  // The header in front of the request is the room the framing writes into.
  const std::size_t at = offline_post_header_size(header->version);
  auto rq = http_send_request(record.data() + at, static_cast<uint32_t>(record.size() - at), header->uri, 1);
  if (!rq) return HTTP_ERR_SEND;
  rq.value()->type = request_post;
  rq.value()->data = &info;
  rq.value()->rq_update = offline_post_process;
  rq.value()->rq_error = bypass != 0 ? offline_post_error_bypass : offline_post_error;
  return 0;
}

int it_post_send_impl(offline_post_info& info, const char* service, int bypass) {
  // Posts of a service that still exists go with that service's own walk.
  if (service == nullptr && info.version > OFFLINE_POST_VERSION_V1 && ServiceNameKnown(info.service_name)) return 0;
  return it_post_send_one(info, bypass);
}

int it_post_send(offline_post_info& info, const char* service) { return it_post_send_impl(info, service, 0); }

int it_post_send_bypass(offline_post_info& info, const char* service) {
  return it_post_send_impl(info, service, 1);
}

// The first listed post not answered yet.
offline_post_info* first_unanswered() {
  for (offline_post_info& info : offline_store_glob().posts)
    if (!info.is_deleted) return &info;
  return nullptr;
}

// The whole "posts" file; nothing when it is missing (`missing` set) or
// cannot be read.
std::optional<std::vector<uint8_t>> read_store_file(bool& missing) {
  missing = false;
  const uint32_t fid = offline_open_read();
  if (fid == 0) {
    missing = FileOpFileExist(offline_path(OFFLINE_POSTS_FILE).c_str()) != 1 &&
              FileOpFileExist(offline_path(OFFLINE_POSTS_BACKUP).c_str()) != 1;
    return std::nullopt;
  }
  void* data = nullptr;
  uint32_t size = 0;
  const int rc = file_read_fd(fid, &data, &size);
  FileOpFileClose(fid);
  if (rc != 0) return std::nullopt;
  std::optional<std::vector<uint8_t>> out;
  try {
    out.emplace(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  } catch (const std::bad_alloc&) {
    out.reset();
  }
  std::free(data);
  return out;
}

}  // namespace

int http_offline_init() {
  offline_store& s = offline_store_glob();
  if (!s.posts.empty()) return 0;
  bool missing = false;
  const auto image = read_store_file(missing);
  offline_total_refresh();
  if (!image) return missing ? 0 : HTTP_ERR_POSTS_CORRUPTED;
  std::vector<offline_record_span> records;
  if (offline_posts_scan(*image, records) != 0) return HTTP_ERR_POSTS_CORRUPTED;
  try {
    for (const offline_record_span& r : records) {
      offline_post_info info;
      info.version = r.header.version;
      info.post_id = r.header.post_id;
      info.offset = r.offset;
      info.size = r.header.size;
      offline_post_copy(info.service_id, r.header.service_id);
      offline_post_copy(info.service_name,
                        r.header.version == OFFLINE_POST_VERSION_V1 ? "unknown" : r.header.service_name);
      offline_post_copy(info.desc, r.header.desc);
      s.posts.push_back(info);
    }
  } catch (const std::bad_alloc&) {
    s.posts.clear();
    offline_total_refresh();
    return HTTP_ERR_MEMORY;
  }
  offline_total_refresh();
  return 0;
}

int http_offline_migrate() {
  bool missing = false;
  const auto image = read_store_file(missing);
  if (!image) return missing ? 0 : HTTP_ERR_POSTS_CORRUPTED;
  bool changed = false;
  const auto upgraded = offline_posts_upgrade(*image, changed);
  if (!upgraded) return HTTP_ERR_POSTS_CORRUPTED;
  if (!changed) return 0;
  if (offline_store_write(*upgraded) != 0) return HTTP_ERR_POSTS_COMPRESS;
  // Listed again from the new file.
  offline_store_glob().posts.clear();
  offline_total_refresh();
  return 0;
}

int offline_update_start(cache_elem* elem, const char* service, int bypass) {
  if (offline_total() == 0) return 0;
  if (elem == nullptr && !pool_wanted()) return 0;
  TRACE(HTTP_CLIENT, "Iterate through offline posts, sn:%s", service != nullptr ? service : "");
  // Replies read to make room for a post may take answered posts out of the
  // list, never the one being sent, which the walk goes on from.
  for (offline_post_info& info : offline_store_glob().posts) {
    if (info.is_deleted || (service != nullptr && std::strcmp(info.service_id, service) != 0)) continue;
    if (const int rc = bypass != 0 ? it_post_send_bypass(info, service) : it_post_send(info, service); rc != 0)
      return rc;
  }
  return 0;
}

void offline_update_finish() {
  http_client& c = http_client_glob();
  if (!c.is_post_sent) return;
  c.is_post_sent = false;
  if (const int rc = remove_answered(); rc != 0) http_error(rc, nullptr);
  if (offline_store_glob().posts.empty()) {
    (void)cfgm_reload_icc_config();
    (void)cfgm_reload_mag_config();
  }
}

int send_offline_posts(void* data) {
  // Nothing to send, and no connection, when the store cannot be read.
  const uint32_t fid = offline_open_read();
  if (fid == 0) return 0;
  FileOpFileClose(fid);
  const bool opened = !http_is_open();
  int rc = opened ? http_open() : 0;
  if (rc == 0 && offline_total() != 0 && (data != nullptr || pool_wanted())) {
    TRACE(HTTP_CLIENT, "Iterate through offline posts");
    // Each reply takes its post out of the store before the next is sent.
    for (offline_post_info* info = first_unanswered(); info != nullptr && rc == 0; info = first_unanswered()) {
      rc = it_post_send_one(*info, 0);
      if (rc == 0) rc = http_process_updates(nullptr);
    }
  }
  if (opened) http_close();
  return rc;
}
