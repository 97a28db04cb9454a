// The log-file readers' common steps: choosing a reader, the buffers,
// rendering into the output, the end, closing and saved places.
#include <cstring>
#include <new>
#include <string>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/tml_log_render.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/error_codes.h"
#include "utils/files/file_io.h"
#include "utils/logger/log_iter.h"
#include "utils/logger/log_iter_steps.h"
#include "utils/logger/ulog.h"
#include "utils/logger/ulog_replace.h"

namespace {


// Chooses how a log file is read and holds the steps both directions share. common_log_it_get
// picks one of three function tables and leaves the file open at the end it reads from. From then
// on fsize counts the bytes still in the file and rest_size the bytes loaded but not yet rendered;
// the seek position must stay in step with both. Rendered text is appended to outbuf at
// outbuf_used_size, which the caller resets between records.
int empty_next(log_record_iterator_ctx* ctx) {
  if (alloc_buffers(ctx) != 0) return LOGGER_ERR_MEMORY;
  int size = 0;
  return log_it_render(ctx, nullptr, &size);
}

}  // namespace

void log_display_free::operator()(tml_log_ctx* ctx) const { tml_log_parse_finalize(ctx); }

// No marker functions here: there is no file place to save, and log_parser_marker and
// log_parser_goto return 0 when they meet null.
const log_record_iterator log_empty_iterator{empty_next, log_it_at_end, log_it_close, nullptr, nullptr};
const log_record_iterator log_iterator{log_it_get_next_parsed_record, log_it_at_end, log_it_close,
                                       log_it_get_marker, log_it_goto_record};
const log_record_iterator log_reverse_iterator{log_reverse_it_get_next_parsed_record, log_it_at_end, log_it_close,
                                               log_reverse_it_get_marker, log_it_goto_record};

// The empty reader is set before the first exit, so a missing or zero-length file returns 0 with a
// usable reader. On a negative result no file is left open.
int common_log_it_get(const log_record_iterator** it, log_record_iterator_ctx* ctx, ulog_ctx* ulog, int8_t reverse) {
  *ctx = log_record_iterator_ctx{};
  ctx->ulog = ulog;
  *it = &log_empty_iterator;
  if (ulog_file_recover(ulog->file_name) < 0) return LOGGER_ERR_FILE;
  const std::string path = ulog_path(ulog->file_name);
  if (FileOpFileExist(path.c_str()) != 1) return 0;
  const uint32_t size = file_get_size(path.c_str());
  if (size == 0) return 0;
  const uint32_t fid = FileOpFileOpen(path.c_str(), "r");
  if (fid == 0) return LOGGER_ERR_FILE;
  if (FileOpFileSeek(fid, 0, reverse != 0 ? LOG_IT_SEEK_END : LOG_IT_SEEK_SET) < 0) {
    FileOpFileClose(fid);
    return LOGGER_ERR_FILE;
  }
  ctx->fid = fid;
  ctx->fsize = size;
  *it = reverse != 0 ? &log_reverse_iterator : &log_iterator;
  return 0;
}

// Reassigns a buffer just when its length differs from the wanted size, so loaded bytes survive
// from one record to the next. The input buffer has one byte more than btml_size, which the loads
// never fill.
int alloc_buffers(log_record_iterator_ctx* ctx) {
  try {
    if (ctx->btml.size() != ctx->btml_size + 1u) ctx->btml.assign(ctx->btml_size + 1u, 0);
    if (ctx->outbuf.size() != ctx->outbuf_size) ctx->outbuf.assign(ctx->outbuf_size, 0);
  } catch (const std::bad_alloc&) {
    return LOGGER_ERR_MEMORY;
  }
  return 0;
}

int log_it_grow(std::vector<uint8_t>* buf, uint16_t* size, uint16_t extra) {
  // A size of 4096 becomes 8192, but 8192 fails, as 16384 is over the limit. This also keeps the
  // doubled size within uint16_t.
  if (*size * 2 > ULOG_RECORD_MAX) return LOGGER_ERR_RECORD_SIZE;
  *size = static_cast<uint16_t>(*size * 2);
  try {
    buf->assign(*size + extra, 0);
  } catch (const std::bad_alloc&) {
    return LOGGER_ERR_MEMORY;
  }
  return 0;
}

int log_it_give_back(log_record_iterator_ctx* ctx, bool reverse) {
  // Reading backwards, the file stands at the start of the loaded bytes, so the target is their
  // end: fsize 1000 with rest_size 4096 seeks to 5096. Reading forwards, it stands just after them
  // and steps back by rest_size.
  const int rc = reverse ? FileOpFileSeek(ctx->fid, static_cast<int32_t>(ctx->fsize + ctx->rest_size), LOG_IT_SEEK_SET)
                         : FileOpFileSeek(ctx->fid, -ctx->rest_size, LOG_IT_SEEK_CUR);
  if (rc < 0) return LOGGER_ERR_FILE;
  ctx->fsize += static_cast<uint32_t>(ctx->rest_size);
  ctx->rest_size = 0;
  ctx->btml_offset = 0;
  return log_it_grow(&ctx->btml, &ctx->btml_size, 1);
}

int log_it_render(log_record_iterator_ctx* ctx, uint8_t* btml, int* size) {
  for (;;) {
    if (alloc_buffers(ctx) != 0) return LOGGER_ERR_MEMORY;
    // Set again for each attempt, because the parser gets its address and reports through it how
    // much input it used.
    int consumed = *size;
    const int rc = tml_parse_log(ctx->tml_log_parser_ctx.get(), btml, &consumed,
                                 ctx->outbuf.data() + ctx->outbuf_used_size, ctx->outbuf_size - ctx->outbuf_used_size,
                                 GENERAL_LOG, nullptr, nullptr, nullptr);
    if (rc == BXML_ERR_SCREEN_TOO_BIG) {
      // Growing drops the buffer's content, so it is done just while nothing has been rendered
      // into it; otherwise the code goes back to the caller.
      if (ctx->outbuf_used_size > 0) return BXML_ERR_SCREEN_TOO_BIG;
      if (const int grown = log_it_grow(&ctx->outbuf, &ctx->outbuf_size, 0); grown != 0) return grown;
      continue;
    }
    if (rc < 0) return LOGGER_ERR_PARSER;
    *size = consumed;
    ctx->outbuf_used_size = static_cast<uint16_t>(ctx->outbuf_used_size + rc);
    return 0;
  }
}

bool log_it_at_end(const log_record_iterator_ctx* ctx) {
  return ctx->fid == 0 || (ctx->rest_size == 0 && ctx->fsize == 0);
}

void log_it_close(log_record_iterator_ctx* ctx) {
  if (ctx->fid != 0) FileOpFileClose(ctx->fid);
  *ctx = log_record_iterator_ctx{};
}

// The place of the first byte not yet rendered. With 4096 of 10000 bytes loaded and 100 used,
// rest_size is 3996 and fsize 5904, giving pos 100 and fsize 9900.
int log_it_get_marker(log_record_iterator_ctx* ctx, tml_log_marker* marker) {
  const int pos = FileOpFileSeek(ctx->fid, 0, LOG_IT_SEEK_CUR);
  if (pos < 0) return LOGGER_ERR_FILE;
  marker->pos = pos - ctx->rest_size;
  marker->fsize = static_cast<uint32_t>(ctx->rest_size) + ctx->fsize;
  return 0;
}

// Here the unread bytes end at the marker. With the block from 5904 loaded and 3996 of its bytes
// unread, pos and fsize are both 9900.
int log_reverse_it_get_marker(log_record_iterator_ctx* ctx, tml_log_marker* marker) {
  const int pos = FileOpFileSeek(ctx->fid, 0, LOG_IT_SEEK_CUR);
  if (pos < 0) return LOGGER_ERR_FILE;
  marker->pos = pos + ctx->rest_size;
  marker->fsize = static_cast<uint32_t>(ctx->rest_size) + ctx->fsize;
  return 0;
}

// Drops what is loaded, so the next read loads from the marker. The marker must come from a reader
// of the same direction, as its fsize counts the bytes after pos forwards and before pos
// backwards.
int log_it_goto_record(log_record_iterator_ctx* ctx, tml_log_marker* marker) {
  ctx->rest_size = 0;
  ctx->btml_offset = 0;
  ctx->fsize = marker->fsize;
  if (FileOpFileSeek(ctx->fid, marker->pos, LOG_IT_SEEK_SET) < 0) return LOGGER_ERR_FILE;
  return 0;
}
