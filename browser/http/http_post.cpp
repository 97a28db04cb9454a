/*
 * Submits a post either over the gateway connection or into the offline store. The buffer must
 * come from http_post_alloc, whose spare bytes ahead of the body let the headers be built in
 * place, so a finished request starts before the data. With submit mode 1 the request is saved if
 * the storage limit allows; otherwise post_online sends it with online_post_process as callback
 * and waits for the reply. Those two share an online_post_ctx on the stack, through which the
 * callback tells that it removed the cache element.
 */
#include "browser/http/http_post.h"

#include <cstdlib>
#include <cstring>

#include "browser/http/cache.h"
#include "browser/http/http_client.h"
#include "browser/http/offline_store.h"
#include "browser/http/posts_vars.h"
#include "browser/services/services.h"
#include "utils/logger/post_reader.h"
#include "browser/tmlparse/post_sender.h"
#include "utils/common/errors.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"

namespace {

// What the reply to an online post needs: its element and the caller's
// address buffer.
struct online_post_ctx {
  cache_elem* elem = nullptr;  // null once removed
  char* uri = nullptr;
};

// `out` must hold URL_MAX_LENGTH + 1 bytes. strncpy adds no terminator to a text that fills the
// limit, so the last byte is set by hand.
void copy_address(char* out, const char* text) {
  std::strncpy(out, text, URL_MAX_LENGTH);
  out[URL_MAX_LENGTH] = 0;
}

int online_post_process(uint8_t* content, uint32_t len, void* data) {
  auto* ctx = static_cast<online_post_ctx*>(data);
  cache_elem* elem = ctx->elem;
  // The parser gives the element a type only with content.
  if (len == 0 && elem->content_type == CONTENT_TYPE_UNKNOWN) {
    // Here the content is not a page but the address of one. It is fetched in the connection
    // already open; the pipeline took this post off its list before the callback, so the nested
    // wait cannot pick it up again.
    if (content != nullptr) {
      copy_address(ctx->uri, reinterpret_cast<const char*>(content));
      tml_resource_struct link{};
      std::strncpy(link.href, ctx->uri, sizeof link.href - 1);
      (void)http_do_retrieve_link(&link);
    }
    // The element served only to carry the post. Clearing ctx->elem afterwards keeps post_online
    // from using the removed element.
    cache_remove(elem, HTTP_ERR_NOT_CACHED);
    ctx->elem = nullptr;
    return 0;
  }
  if (elem->content_type != CONTENT_TYPE_TML) return HTTP_ERR_UNSUPPORTED_TYPE;
  if (const int rc = cache_store(elem, content, len); rc != 0) return rc;
  elem->is_cacheable = false;
  if (const int rc = cache_update(elem); rc != 0) return rc;
  copy_address(ctx->uri, elem->uri.c_str());
  return HTTP_POST_PAGE;
}

// Sends the request that starts at `request` and processes its reply.
int post_online(const char* service_id, const char* clean, char* uri, uint8_t* request, uint32_t size,
                int answer_expected) {
  auto found = cache_find_create(clean, service_id);
  if (!found) {
    http_error(found.error(), clean);
    return found.error();
  }
  online_post_ctx ctx{found.value(), uri};
  // Noted before any callback runs, because the element may be gone by the time an error is
  // handled and its cache_id could no longer be read.
  const uint8_t slot = ctx.elem->cache_id;
  int rc = http_open();
  if (rc == 0) rc = http_send_updates(ctx.elem, HTTP_UPDATE_ALL, 0, 0);
  if (rc == 0) {
    auto sent = http_send_request(request, size, clean, answer_expected);
    if (!sent) {
      rc = HTTP_ERR_SEND;
    } else if (answer_expected != 0) {
      http_request* rq = sent.value();
      // A type left from an earlier page would hide an address reply, which online_post_process
      // recognises by zero length together with an unknown type.
      ctx.elem->content_type = CONTENT_TYPE_UNKNOWN;
      rq->rq_update = online_post_process;
      rq->type = request_post;
      rq->elem = ctx.elem;
      // ctx lives in this frame, so the reply has to be handled before post_online returns.
      rq->data = &ctx;
      rc = http_process_updates(ctx.elem);
    }
  }
  if (rc >= 0) {
    http_close();
    return rc;
  }
  http_error(rc, clean);
  http_close();
  (void)posts_write_int("cvbr.econn", 1);
  // The callbacks may have removed it already.
  if (ctx.elem != nullptr && cache_slot(slot) == ctx.elem) cache_remove(ctx.elem, HTTP_ERR_NOT_CACHED);
  return rc;
}

// Service name and description are filled only after http_post_get has read a post and set
// `current`.
post_reader_current_post http_post_current(const http_post_ctx* ctx) {
  if (ctx == nullptr) return {};
  post_reader_current_post post;
  post.uri = ctx->post_uri;
  if (ctx->current != nullptr) {
    post.service_name = ctx->current->service_name;
    post.desc = ctx->current->desc;
  }
  return post;
}

}  // namespace

// The pointer returned lies inside the allocation: for a size of 100, 937 bytes are allocated and
// the result is 837 bytes in. It must be released with http_post_free, not with free.
uint8_t* http_post_alloc(int size) {
  if (size < 0) return nullptr;
  auto* raw = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(size) + HTTP_POST_HEADER_ROOM));
  return raw != nullptr ? raw + HTTP_POST_HEADER_ROOM : nullptr;
}

void http_post_free(uint8_t* buf) {
  if (buf != nullptr) std::free(buf - HTTP_POST_HEADER_ROOM);
}

// 1 for "offline", 0 for every other text, and HTTP_ERR_VARLIB when the variable cannot be read.
int http_post_mode() {
  auto value = VarlibRead(system_scope, "cvbr.submit_mode");
  if (!value || *value == nullptr) return HTTP_ERR_VARLIB;
  return std::strcmp(static_cast<const char*>(*value), "offline") == 0 ? 1 : 0;
}

int http_post(uint32_t post_id, const char* service_id, char* uri, uint8_t* data, int len, int submit_mode,
              const char* content_type, int answer_expected, const char* desc) {
  char clean[URL_MAX_LENGTH + 1];
  if (const int rc = http_url_cleanup(uri, clean); rc != 0) {
    http_error(rc, uri);
    return rc;
  }
  // `uri` is both input and output. The address is kept in `clean`, and from here `uri` stays
  // empty unless an online reply fills it.
  uri[0] = 0;
  if (data == nullptr || len < 0) return HTTP_ERR_MEMORY;
  if (!posts_write_int("cvbr.econn", 0)) return HTTP_ERR_VARLIB;
  const auto storage = posts_read_int("cvbr.offline.storage");
  if (!storage) return HTTP_ERR_VARLIB;

  auto start = http_parser_construct_post(clean, service_id, content_type, data, static_cast<uint32_t>(len),
                                          answer_expected, 0);
  if (!start) {
    http_error(start.error(), clean);
    return start.error();
  }
  // Counts from the first header byte to the end of the body: 60 bytes of headers before a 100
  // byte body give 160.
  const auto size = static_cast<uint32_t>(data + len - start.value());

  if (submit_mode == 1) {
    // The limit is kept in units of 1024 bytes, so a setting of 50 allows 51200. The sum includes
    // the store's own header for this post, and 64-bit arithmetic keeps it from overflowing.
    const int64_t limit = int64_t{*storage} * 1024;
    if (int64_t{size} + offline_total() + static_cast<int64_t>(OFFLINE_POST_HEADER_SIZE) <= limit) {
      if (const int rc = offline_post_save(post_id, service_id, clean, start.value(), size, desc); rc != 0) {
        http_error(HTTP_ERR_POST_STORE, clean);
        return HTTP_ERR_POST_STORE;
      }
      return HTTP_POST_STORED;
    }
    // The post does not fit, so it is sent online instead, and the variable that http_post_mode
    // reads is switched as well.
    if (!posts_write_text("cvbr.submit_mode", "online")) return HTTP_ERR_VARLIB;
    TRACE(HTTP_CLIENT, "%s", cvbr_strerror(HTTP_ERR_POSTS_LIMIT));
  }
  return post_online(service_id, clean, uri, start.value(), size, answer_expected);
}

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
