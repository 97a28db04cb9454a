// The log pages' calls: one reading at a time, the log locked against
// writing while it lasts.
#include <memory>
#include <new>

#include "browser/tmlparse/tml_log_render.h"
#include "utils/common/error_codes.h"
#include "utils/logger/log_iter.h"
#include "utils/logger/ulog.h"
#include "utils/logger/ulog_state.h"
#include "varlib/varlib.h"

// Carries one log reading from start to end, its state kept in log_ctx. init_log_parsing checks
// the permission, finds the layout, opens a file or post reader and creates the renderer;
// log_parse then gives one rendered record a call until it returns 0, and log_parsing_finalize
// closes the reading. A set iterator means that a reading is under way, and the calls in between
// fail without it.
int init_log_parsing(tml_scope* scope, const char* name, const char* layout_name, int display_scr, int reverse,
                     int offline_posts) {
  if (log_ctx == nullptr) return LOGGER_ERR_INTERNAL;
  // One reader for the whole browser: the one under way goes on.
  if (log_ctx->iterator != nullptr) return LOGGER_ERR_LOCKED;
  ulog_ctx* ulog = nullptr;
  if (const int rc = get_ulog_and_check_perms(name, scope, &ulog, ULOG_READ); rc < 0) return rc;
  const ulog_layout* layout = get_layout(ulog, layout_name);
  if (layout == nullptr) return LOGGER_ERR_LAYOUT;
  auto value = VarlibRead(scope, layout->tmlvar_name);
  if (!value) return LOGGER_ERR_VARLIB;
  const auto* btml = static_cast<const tml_opaque*>(*value);
  if (btml == nullptr || btml->length == 0 || btml->bytes == nullptr) return LOGGER_ERR_LAYOUT;

  std::unique_ptr<log_record_iterator_ctx> ctx(new (std::nothrow) log_record_iterator_ctx);
  if (!ctx) return LOGGER_ERR_MEMORY;
  const log_record_iterator* it = nullptr;
  const int rc = offline_posts != 0 ? offline_post_log_it_get(&it, ctx.get())
                                    : common_log_it_get(&it, ctx.get(), ulog, static_cast<int8_t>(reverse != 0));
  if (rc < 0) return LOGGER_ERR_PARSER;
  // Set here because both getters reset the context and the one for posts does not fill it in.
  ctx->ulog = ulog;
  // The renderer is created after the getter ran, whose reset of the context would have dropped
  // it.
  ctx->tml_log_parser_ctx.reset(tml_log_parse_init(scope, display_scr, ulog->css_uri, btml->bytes, btml->length,
                                                   static_cast<int>(ulog->vars.size())));
  if (!ctx->tml_log_parser_ctx) {
    // The reader's own close function is needed here, as it knows whether a file or the post store
    // was opened.
    it->close(ctx.get());
    return LOGGER_ERR_PARSER;
  }
  // The log is locked and the reading entered in log_ctx last, so a start that fails leaves
  // neither behind.
  ulog->locked = 1;
  log_ctx->iterator = it;
  log_ctx->iterator_ctx = std::move(ctx);
  return 0;
}

// Returns 1 while more records follow, 0 when this output was the last, or a negative code. The
// output points into the context's own buffer, so it must be used before the next call. An empty
// log gives 0 on its first call.
int log_parse(uint8_t** out_buf, int* out_size) {
  if (log_ctx == nullptr || log_ctx->iterator == nullptr) return LOGGER_ERR_PARSER;
  log_record_iterator_ctx* ctx = log_ctx->iterator_ctx.get();
  // Each record starts at the front of the buffer; log_it_render also needs this to be 0 before it
  // may enlarge it.
  ctx->outbuf_used_size = 0;
  if (log_ctx->iterator->get_next_parsed_record(ctx) < 0) return LOGGER_ERR_PARSER;
  *out_buf = ctx->outbuf.data();
  *out_size = ctx->outbuf_used_size;
  return log_ctx->iterator->at_end(ctx) ? 0 : 1;
}

int log_parser_marker(tml_log_marker* marker) {
  if (log_ctx == nullptr || log_ctx->iterator == nullptr) return LOGGER_ERR_PARSER;
  // The empty reader has no places to save: the call succeeds and leaves the marker as it was.
  if (log_ctx->iterator->get_marker == nullptr) return 0;
  return log_ctx->iterator->get_marker(log_ctx->iterator_ctx.get(), marker);
}

int log_parser_goto(tml_log_marker* marker) {
  if (log_ctx == nullptr || log_ctx->iterator == nullptr) return LOGGER_ERR_PARSER;
  if (log_ctx->iterator->goto_record == nullptr) return 0;
  return log_ctx->iterator->goto_record(log_ctx->iterator_ctx.get(), marker);
}

int log_parsing_finalize() {
  if (log_ctx != nullptr) log_ctx->close_reading();
  return 0;
}
