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

void log_context::reset() {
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
  if (the_log.get_log == ulog) {
    if (the_log.get_fid != 0) FileOpFileClose(the_log.get_fid);
    the_log.get_fid = 0;
    the_log.get_log = nullptr;
  }
}
