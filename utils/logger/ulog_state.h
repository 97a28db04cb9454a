// The logger's one record; `log_ctx` points at it while the logger is on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "utils/logger/log_iter.h"
#include "utils/logger/ulog.h"

struct log_context {
  std::vector<std::unique_ptr<ulog_scope_head>> scopes;  // in creation order
  std::vector<ulog_ctx*> uloggers;                       // every log, in declaration order
  bool end_of_err_stack = false;
  bool syslog_busy = false;
  // The log being read raw (log_get_init).
  uint32_t get_fid = 0;
  ulog_ctx* get_log = nullptr;
  uint32_t get_size = 0;
  // The one reading for display (log_iter.h), null when none.
  const log_record_iterator* iterator = nullptr;
  std::unique_ptr<log_record_iterator_ctx> iterator_ctx;

  // Ends the reading for display, if any, and unlocks its log.
  void close_reading();
  void reset();
};

// Null while the logger is off.
extern log_context* log_ctx;
log_context& log_record();

// Drops a log from `uloggers`.
void ulog_forget(ulog_ctx* ulog);
