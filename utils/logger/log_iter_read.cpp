// Reading a log file record by record, forwards or backwards, in blocks of
// the input buffer's size: only the records in the window are loaded.
#include <algorithm>
#include <cstring>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/tml_post.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/error_codes.h"
#include "utils/logger/log_iter.h"
#include "utils/logger/log_iter_steps.h"

namespace {


// Loads a log file block by block and cuts records out of the loaded bytes, in either direction.
// Both readers repeat the same steps until a record is whole: load if nothing is waiting, look for
// a record boundary, load more if there is room, or else give the bytes back so that the buffer
// doubles. The unread bytes start at btml_offset when reading forwards and at 0 when reading
// backwards.
int read_exactly(uint32_t fid, uint8_t* to, uint32_t n) {
  auto got = static_cast<uint16_t>(n);
  // The callers ask for no more than fsize says the file still has, so a short read is an error
  // and not an end.
  if (FileOpFileRead(fid, to, &got) < 0 || got != n) return LOGGER_ERR_FILE;
  return 0;
}

// Bytes the next load may take: what fits and what the file still has.
uint32_t load_room(const log_record_iterator_ctx* ctx) {
  return std::min(static_cast<uint32_t>(ctx->btml_size - ctx->rest_size), ctx->fsize);
}

}  // namespace

int load_data(log_record_iterator_ctx* ctx) {
  uint8_t* const buf = ctx->btml.data();
  // Moving the unread bytes to the front makes room behind them; the two ranges may overlap, hence
  // memmove.
  std::memmove(buf, buf + ctx->btml_offset, static_cast<std::size_t>(ctx->rest_size));
  ctx->btml_offset = 0;
  const uint32_t n = load_room(ctx);
  if (n == 0) return 0;
  if (const int rc = read_exactly(ctx->fid, buf + ctx->rest_size, n); rc != 0) return rc;
  ctx->rest_size += static_cast<int32_t>(n);
  ctx->fsize -= n;
  return 0;
}

// Loads the block that lies before the loaded bytes and puts it in front of them. From fsize 10000
// with an empty 4096-byte buffer it reads at 5904; with 96 bytes then left unread, the next load
// takes 4000 bytes at 1904.
int load_reverse_data(log_record_iterator_ctx* ctx) {
  const uint32_t n = load_room(ctx);
  if (n == 0) return 0;
  uint8_t* const buf = ctx->btml.data();
  const auto block = static_cast<int32_t>(ctx->fsize - n);
  if (FileOpFileSeek(ctx->fid, block, LOG_IT_SEEK_SET) < 0) return LOGGER_ERR_FILE;
  // Must come before the read, which would otherwise overwrite the unread bytes.
  std::memmove(buf + n, buf, static_cast<std::size_t>(ctx->rest_size));
  if (const int rc = read_exactly(ctx->fid, buf, n); rc != 0) return rc;
  // The file stays at the block's start: what lies before it is read next.
  if (FileOpFileSeek(ctx->fid, block, LOG_IT_SEEK_SET) < 0) return LOGGER_ERR_FILE;
  ctx->rest_size += static_cast<int32_t>(n);
  ctx->fsize -= n;
  return 0;
}

int log_it_get_next_parsed_record(log_record_iterator_ctx* ctx) {
  if (alloc_buffers(ctx) != 0) return LOGGER_ERR_MEMORY;
  for (;;) {
    if (ctx->rest_size == 0) {
      if (const int rc = load_data(ctx); rc != 0) return rc;
    }
    if (ctx->rest_size == 0 && ctx->fsize == 0) return 0;
    // Worked out anew on each pass, because a load moves the bytes and a give-back replaces the
    // buffer.
    uint8_t* const at = ctx->btml.data() + ctx->btml_offset;
    int next = 0;
    const int found = get_next_log_record(at, ctx->rest_size, &next);
    int len = 0;
    if (found == 0) {
      len = next;
    } else if (found != BXML_ERR_UNEXPECTED_END) {
      return LOGGER_ERR_PARSER;
    } else if (ctx->fsize == 0) {
      len = ctx->rest_size;  // the last record
    } else if (ctx->rest_size < ctx->btml_size) {
      if (const int rc = load_data(ctx); rc != 0) return rc;
      continue;
    } else {
      // The buffer is full and holds no boundary. Afterwards rest_size is 0, so the next pass
      // loads the record again into the larger buffer.
      if (const int rc = log_it_give_back(ctx, false); rc != 0) return rc;
      continue;
    }
    int size = len;
    if (const int rc = log_it_render(ctx, at, &size); rc != 0) return rc;
    // The parser may use less than the record, and the remainder is then read by the next call.
    // Using nothing would stop the reading from advancing, so it is an error.
    if (size <= 0 || size > len) return LOGGER_ERR_PARSER;
    ctx->btml_offset += size;
    ctx->rest_size -= size;
    return 0;
  }
}

int log_reverse_it_get_next_parsed_record(log_record_iterator_ctx* ctx) {
  if (alloc_buffers(ctx) != 0) return LOGGER_ERR_MEMORY;
  for (;;) {
    if (ctx->rest_size == 0) {
      if (const int rc = load_reverse_data(ctx); rc != 0) return rc;
    }
    if (ctx->rest_size == 0 && ctx->fsize == 0) return 0;
    // Goes in as the end of the loaded bytes and comes back as the offset where the last record
    // starts.
    int start = ctx->rest_size;
    const int found = get_prev_log_record(ctx->btml.data(), &start);
    if (found == 0) {
      // The record runs from its marker to the unread end.
    } else if (found != BXML_ERR_UNEXPECTED_END) {
      return LOGGER_ERR_PARSER;
    } else if (ctx->fsize == 0) {
      start = 0;  // the first record
    } else if (ctx->rest_size < ctx->btml_size) {
      if (const int rc = load_reverse_data(ctx); rc != 0) return rc;
      continue;
    } else {
      if (const int rc = log_it_give_back(ctx, true); rc != 0) return rc;
      continue;
    }
    const int len = ctx->rest_size - start;
    int size = len;
    if (const int rc = log_it_render(ctx, ctx->btml.data() + start, &size); rc != 0) return rc;
    // The whole record must be used, because the cut below drops everything from its start. With
    // rest_size 4096 and start 4000, 96 bytes are rendered and 4000 stay for the next call.
    if (size != len) return LOGGER_ERR_PARSER;
    ctx->rest_size = start;
    return 0;
  }
}
