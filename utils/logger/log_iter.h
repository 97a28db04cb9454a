// Reading a user log (or the stored offline posts) for display: one reader
// at a time, which renders the records one by one through one of the log's
// layouts, oldest or newest first, and can come back to a saved place.
//
// Results are 0 or a positive count on success and a negative logger code
// (utils/common/error_codes.h) on failure unless said otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct http_post_ctx;
struct offline_post_info;
struct tml_log_ctx;
struct tml_scope;
struct ulog_ctx;

// A saved place of a reader.
struct tml_log_marker {
  int32_t pos = 0;                     // file position
  uint32_t fsize = 0;                  // bytes of the file to read from there
  offline_post_info* info = nullptr;  // the post parser's own
};

struct log_record_iterator_ctx;

// One kind of reader (empty log, forward, reverse, offline posts).
struct log_record_iterator {
  // Renders the next record into the output buffer: 0, or a negative code.
  int (*get_next_parsed_record)(log_record_iterator_ctx* ctx);
  bool (*at_end)(const log_record_iterator_ctx* ctx);
  void (*close)(log_record_iterator_ctx* ctx);
  // Null where the reader has no places.
  int (*get_marker)(log_record_iterator_ctx* ctx, tml_log_marker* marker);
  int (*goto_record)(log_record_iterator_ctx* ctx, tml_log_marker* marker);
};

extern const log_record_iterator log_empty_iterator;
extern const log_record_iterator log_iterator;
extern const log_record_iterator log_reverse_iterator;
extern const log_record_iterator log_post_iterator;

struct log_display_free {
  void operator()(tml_log_ctx* ctx) const;
};

// Buffers grow by doubling from this size up to ULOG_RECORD_MAX.
inline constexpr uint16_t LOG_IT_BUFFER_START = 1024;

struct log_record_iterator_ctx {
  ulog_ctx* ulog = nullptr;
  uint32_t fid = 0;    // the open log file, 0 when none
  uint32_t fsize = 0;  // bytes of the file not loaded yet
  // The input buffer: btml_size bytes and a zero byte after them.
  std::vector<uint8_t> btml;
  uint16_t btml_size = LOG_IT_BUFFER_START;
  int32_t btml_offset = 0;  // the next unread byte (forward)
  int32_t rest_size = 0;    // bytes loaded and not consumed
  std::vector<uint8_t> outbuf;
  uint16_t outbuf_size = LOG_IT_BUFFER_START;
  uint16_t outbuf_used_size = 0;
  std::unique_ptr<tml_log_ctx, log_display_free> tml_log_parser_ctx;
  http_post_ctx* parser_ctx = nullptr;
};

// Starts reading the log `name` with its layout `layout_name`, for a screen
// (`display_scr` not 0) or a receipt; newest first when `reverse`; the
// stored offline posts instead of the log's file when `offline_posts`.
// -34013 while another reading is under way (which goes on untouched).
int init_log_parsing(tml_scope* scope, const char* name, const char* layout_name, int display_scr, int reverse,
                     int offline_posts);
// Renders the next record: *out_buf and *out_size its bytes (valid until the
// next call). 1 when more follow, 0 after the last, -34004 when no reading
// is under way or the record cannot be read or rendered.
int log_parse(uint8_t** out_buf, int* out_size);
// Save and restore the reading place; 0 where the reader has none.
int log_parser_marker(tml_log_marker* marker);
int log_parser_goto(tml_log_marker* marker);
// Ends the reading and unlocks the log.
int log_parsing_finalize();

// Prepare a reader in a cleared `ctx`: of the log's file (the empty reader
// when it has none or it is empty), or of the stored posts.
int common_log_it_get(const log_record_iterator** it, log_record_iterator_ctx* ctx, ulog_ctx* ulog, int8_t reverse);
int offline_post_log_it_get(const log_record_iterator** it, log_record_iterator_ctx* ctx);

// The file readers' buffer steps: both buffers at their sizes; the next
// block after (load_data) or before (load_reverse_data) what is loaded.
int alloc_buffers(log_record_iterator_ctx* ctx);
int load_data(log_record_iterator_ctx* ctx);
int load_reverse_data(log_record_iterator_ctx* ctx);

// Renders `size` bytes at `btml` (none for an empty log) into the free part
// of the output buffer, doubling an empty output buffer while the rendering
// does not fit. *size is then the bytes consumed. 0 or a negative code.
int log_it_render(log_record_iterator_ctx* ctx, uint8_t* btml, int* size);
