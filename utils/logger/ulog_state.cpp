/*
 * Keeps the logger's single record and ends readings before the logs they use disappear. The
 * record holds bare pointers to logs that the scope heads own, so both reset and ulog_forget clear
 * those pointers and close open files.
 */
#include "utils/logger/ulog_state.h"

#include <algorithm>

#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/module_state.h"

log_context* log_ctx = nullptr;

namespace {

log_context the_log;

const zuk::StateReset reset_logger{"logger", [] {
                                     the_log.reset();
                                     log_ctx = nullptr;
                                   }};

}  // namespace

void log_context::close_reading() {
  if (iterator == nullptr) return;
  // Copied before close runs, so the unlocking does not depend on what close leaves in the
  // context.
  ulog_ctx* const ulog = iterator_ctx->ulog;
  iterator->close(iterator_ctx.get());
  if (ulog != nullptr) ulog->locked = 0;
  iterator = nullptr;
  iterator_ctx.reset();
}

void log_context::reset() {
  // Must precede scopes.clear(), because it unlocks a log that a scope owns.
  close_reading();
  if (get_fid != 0) FileOpFileClose(get_fid);
  scopes.clear();
  uloggers.clear();
  end_of_err_stack = false;
  syslog_busy = false;
  get_fid = 0;
  get_log = nullptr;
  get_size = 0;
}

log_context& log_record() { return the_log; }

void ulog_forget(ulog_ctx* ulog) {
  auto& all = the_log.uloggers;
  all.erase(std::remove(all.begin(), all.end(), ulog), all.end());
  // A log that goes away ends its reading rather than leave it dangling.
  if (the_log.iterator != nullptr && the_log.iterator_ctx->ulog == ulog) the_log.close_reading();
  if (the_log.get_log == ulog) {
    if (the_log.get_fid != 0) FileOpFileClose(the_log.get_fid);
    the_log.get_fid = 0;
    the_log.get_log = nullptr;
  }
}
