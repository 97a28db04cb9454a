#include "browser/http/http_post.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "browser/tmlparse/page_cache.h"
#include "browser/tmlparse/post_sender.h"
#include "utils/common/common_globals.h"
#include "utils/logger/log_iter.h"
#include "browser/tmlparse/post_reader.h"
#include "varlib/varlib.h"

namespace {

post_reader_current_post http_post_current(const http_post_ctx* ctx) {
  if (ctx == nullptr) return {};
  post_reader_current_post post;
  post.uri = ctx->post_uri;
  if (ctx->info != nullptr) {
    post.service_name = ctx->info->service_name;
    post.desc = ctx->info->desc;
  }
  return post;
}

}  // namespace

uint8_t* http_post_alloc(int size) {
  if (size < 0) return nullptr;
  auto* raw = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(size) + HTTP_POST_HEADER_ROOM));
  return raw != nullptr ? raw + HTTP_POST_HEADER_ROOM : nullptr;
}

void http_post_free(uint8_t* buf) {
  if (buf != nullptr) std::free(buf - HTTP_POST_HEADER_ROOM);
}

int http_post_mode() {
  auto value = VarlibRead(system_scope, "cvbr.submit_mode");
  if (!value || *value == nullptr) return HTTP_ERR_VARLIB;
  return std::strcmp(static_cast<const char*>(*value), "offline") == 0 ? 1 : 0;
}

int http_post(uint32_t, const char*, char*, uint8_t*, int, int, const char*, int, const char*) {
  return HTTP_ERR_SEND;
}

int http_post_parser_init(http_post_ctx** ctx) {
  *ctx = new (std::nothrow) http_post_ctx;
  return *ctx != nullptr ? 0 : HTTP_ERR_MEMORY;
}

int http_post_get(http_post_ctx*, char** out) {
  *out = nullptr;
  return 0;
}

int http_post_parser_at_end(http_post_ctx*) { return 1; }

int http_post_get_marker(http_post_ctx*, tml_log_marker* marker) {
  *marker = tml_log_marker{};
  return 0;
}

int http_post_goto(http_post_ctx*, tml_log_marker*) { return 0; }

void http_post_parser_finalize(http_post_ctx* ctx) { delete ctx; }

void http_post_install_entries() {
  post_buffer_alloc.install(http_post_alloc);
  post_buffer_free.install(http_post_free);
  post_submit_mode.install(http_post_mode);
  post_send.install(http_post);
  post_reader_init.install(http_post_parser_init);
  post_reader_get.install(http_post_get);
  post_reader_at_end.install(http_post_parser_at_end);
  post_reader_get_marker.install(http_post_get_marker);
  post_reader_goto.install(http_post_goto);
  post_reader_finalize.install(http_post_parser_finalize);
  post_reader_current.install(http_post_current);
}
