// The stored offline posts read as a log: each post rendered through the
// layout on its own, as a posts log.
#include <new>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/tml_log_render.h"
#include "utils/common/error_codes.h"
#include "utils/logger/log_iter.h"
#include "utils/logger/ulog.h"
#include "utils/logger/post_reader.h"

namespace {

// Puts the store of offline posts behind the same function table as a log file, so log_parse reads
// either without a difference. offline_post_log_it_get opens the store, each call for the next
// record renders one whole post from the start of outbuf, and the end test and markers are passed
// on to the store. The file reader's input buffer and byte counts play no part.
int log_it_next_post(log_record_iterator_ctx* ctx) {
  char* data = nullptr;
  const int len = post_reader_get(ctx->parser_ctx, &data);
  if (len < 0) return LOGGER_ERR_HTTP_CLIENT;
  // With no post left outbuf_used_size stays as the caller set it; log_parse has set it to 0, so
  // the output is empty.
  if (len == 0 || data == nullptr) return 0;
  const post_reader_current_post post = post_reader_current(ctx->parser_ctx);
  for (;;) {
    try {
      ctx->outbuf.assign(ctx->outbuf_size, 0);
    } catch (const std::bad_alloc&) {
      return LOGGER_ERR_MEMORY;
    }
    // Set again for each attempt, since the parser is given its address.
    int size = len;
    const int rc = tml_parse_log(ctx->tml_log_parser_ctx.get(), reinterpret_cast<uint8_t*>(data), &size,
                                 ctx->outbuf.data(), ctx->outbuf_size, POSTS_LOG, post.uri, post.service_name,
                                 post.desc);
    if (rc == BXML_ERR_SCREEN_TOO_BIG) {
      // The same post is rendered again into a buffer twice the size; at 8192 the next step would
      // be 16384, over the limit, and the post fails.
      if (ctx->outbuf_size * 2 > ULOG_RECORD_MAX) return LOGGER_ERR_RECORD_SIZE;
      ctx->outbuf_size = static_cast<uint16_t>(ctx->outbuf_size * 2);
      continue;
    }
    if (rc < 0) return LOGGER_ERR_PARSER;
    ctx->outbuf_used_size = static_cast<uint16_t>(rc);
    return 0;
  }
}

bool log_it_at_post_end(const log_record_iterator_ctx* ctx) { return post_reader_at_end(ctx->parser_ctx) == 1; }

void log_it_post_close(log_record_iterator_ctx* ctx) {
  // The context is null after an earlier close, and also when the store's default init ran, which
  // succeeds without opening anything.
  if (ctx->parser_ctx != nullptr) post_reader_finalize(ctx->parser_ctx);
  *ctx = log_record_iterator_ctx{};
}

int log_it_get_post_marker(log_record_iterator_ctx* ctx, tml_log_marker* marker) {
  return post_reader_get_marker(ctx->parser_ctx, marker) < 0 ? LOGGER_ERR_HTTP_CLIENT : 0;
}

int log_it_goto_post(log_record_iterator_ctx* ctx, tml_log_marker* marker) {
  return post_reader_goto(ctx->parser_ctx, marker) < 0 ? LOGGER_ERR_HTTP_CLIENT : 0;
}

}  // namespace

const log_record_iterator log_post_iterator{log_it_next_post, log_it_at_post_end, log_it_post_close,
                                            log_it_get_post_marker, log_it_goto_post};

// On failure the reader is left unset and there is nothing to close.
int offline_post_log_it_get(const log_record_iterator** it, log_record_iterator_ctx* ctx) {
  *ctx = log_record_iterator_ctx{};
  http_post_ctx* parser = nullptr;
  if (post_reader_init(&parser) < 0) return LOGGER_ERR_HTTP_CLIENT;
  ctx->parser_ctx = parser;
  *it = &log_post_iterator;
  return 0;
}
