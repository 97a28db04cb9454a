// The stored posts read one by one as a log, for the log pages.
#include <cstring>
#include <new>

#include "browser/http/http_client.h"
#include "browser/http/http_post.h"
#include "browser/http/offline_store.h"
#include "browser/http/posts_vars.h"
#include "browser/http/cache.h"
#include "browser/services/services.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/logger/log_iter.h"

namespace {

// The first listed post at or after `from` that the reading shows.
offline_post_info* next_post(const http_post_ctx* ctx, const offline_post_info* after) {
  // A null `after` starts at the beginning; otherwise the search begins behind that entry, which
  // is found by address. If it is no longer listed, the scan runs to the end and the result is
  // null.
  auto& posts = offline_store_glob().posts;
  auto it = posts.begin();
  if (after != nullptr) {
    while (it != posts.end() && &*it != after) ++it;
    if (it != posts.end()) ++it;
  }
  for (; it != posts.end(); ++it)
    if (!it->is_deleted && offline_post_of(*it, ctx->service_id)) return &*it;
  return nullptr;
}

// Shared way out of a failed init: finalize closes the file if one was opened and accepts null, so
// a failed allocation can come here too.
int failed(http_post_ctx** ctx, http_post_ctx* made, int code) {
  http_post_parser_finalize(made);
  *ctx = nullptr;
  http_error(code, nullptr);
  return code;
}

}  // namespace

int http_post_parser_init(http_post_ctx** ctx) {
  *ctx = nullptr;
  auto* c = new (std::nothrow) http_post_ctx;
  if (c == nullptr) return failed(ctx, nullptr, HTTP_ERR_MEMORY);
  const char* service = ServiceGetCurrent();
  if (service == nullptr) return failed(ctx, c, HTTP_ERR_POST_PROCESSING);
  // The system service leaves service_id at its initial value instead of filtering by its own
  // name.
  if (std::strcmp(service, CACHE_SYSTEM_SERVICE) != 0) offline_post_copy(c->service_id, service);
  c->info = next_post(c, nullptr);
  if (!posts_read_text("cvbr.current_uri", c->uri)) return failed(ctx, c, HTTP_ERR_VARLIB);
  // An empty store has no file: its reading is simply empty.
  if (!offline_store_glob().posts.empty()) {
    c->fid = offline_open_read();
    if (c->fid == 0) return failed(ctx, c, HTTP_ERR_POSTS_CORRUPTED);
  }
  *ctx = c;
  return 0;
}

// `out` points into ctx->buffer, so the text lasts only until the next read or until the context
// is finalized. The result is its length; at the end it is 0 with a null `out`.
int http_post_get(http_post_ctx* ctx, char** out) {
  *out = nullptr;
  if (ctx == nullptr || ctx->info == nullptr) return 0;
  offline_post_info* info = ctx->info;
  if (!offline_read_record(ctx->fid, *info, ctx->buffer)) return HTTP_ERR_MEMORY;
  const auto header = offline_post_header_read(ctx->buffer);
  if (!header) return HTTP_ERR_MEMORY;
  // The request follows a store header whose size depends on the version, so the header has to be
  // decoded before the body can be located.
  const std::size_t at = offline_post_header_size(header->version);
  uint8_t* body = nullptr;
  const std::span<uint8_t> request(ctx->buffer.data() + at, ctx->buffer.size() - at);
  if (http_parser_pure_post_get(request, &body) != 0) return HTTP_ERR_POST_NOT_FOUND;
  offline_post_copy(ctx->post_uri, header->uri);
  // The position moves only after everything succeeded, so a failed read leaves the same post next
  // in turn.
  ctx->current = info;
  ctx->info = next_post(ctx, info);
  *out = reinterpret_cast<char*>(body);
  // The body runs to the end of the request: with 500 bytes and a body at 120, the length is 380.
  return static_cast<int>(request.data() + request.size() - body);
}

int http_post_parser_at_end(http_post_ctx* ctx) { return ctx == nullptr || ctx->info == nullptr ? 1 : 0; }

int http_post_get_marker(http_post_ctx* ctx, tml_log_marker* marker) {
  *marker = tml_log_marker{};
  if (ctx == nullptr) return HTTP_ERR_POST_PROCESSING;
  // Null at the end of the log, and http_post_goto accepts that as a return to the end.
  marker->info = ctx->info;
  if (ctx->info != nullptr) {
    marker->pos = static_cast<int32_t>(ctx->info->offset);
    marker->fsize = ctx->info->size;
  }
  return 0;
}

int http_post_goto(http_post_ctx* ctx, tml_log_marker* marker) {
  if (ctx == nullptr || marker == nullptr) return HTTP_ERR_POST_PROCESSING;
  // A post removed since the marker was taken cannot be returned to.
  if (marker->info != nullptr && offline_listed(marker->info) == nullptr) return HTTP_ERR_POST_NOT_FOUND;
  // `current` is left alone, so http_post_current goes on describing the post last read until the
  // next http_post_get.
  ctx->info = marker->info;
  return 0;
}

void http_post_parser_finalize(http_post_ctx* ctx) {
  if (ctx == nullptr) return;
  if (ctx->fid != 0) FileOpFileClose(ctx->fid);
  delete ctx;
}
