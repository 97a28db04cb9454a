/*
 * Turns a posted trace line into records of the system log. syslog_rec puts the line's module,
 * text and severity into three system variables, from which ulog_write makes a record in each of
 * the two logs. syslog_end_of_err_stack just sets a flag, so a finished error's records stay
 * readable until the next line arrives.
 */
#include "utils/logger/syslog.h"

#include "utils/common/common_globals.h"
#include "utils/common/error_codes.h"
#include "utils/common/errors.h"
#include "utils/logger/ulog.h"
#include "utils/logger/ulog_state.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"

namespace {

constexpr char kSyslogOwner[] = "emb:/";

const char* severity_text(unsigned long sev) {
  if (sev == 1) return "WARNING";
  if (sev == 2) return "CRITICAL";
  return "INFO";
}

}  // namespace

int syslog_rec(unsigned long sev, const char* mname, const char* trc) {
  if (log_ctx == nullptr) return LOGGER_ERR_INTERNAL;
  if (log_ctx->end_of_err_stack) {
    log_ctx->end_of_err_stack = false;
    // A log that is not declared has nothing to empty, so that code is no failure.
    if (const int rc = clear_ulog("system_log.err_stack", kSyslogOwner); rc < 0 && rc != LOGGER_ERR_INVALID_LOGGER) {
      return rc;
    }
  }
  // The busy flag turns away a line posted while another is being recorded.
  if (log_ctx->syslog_busy || VarlibLookup(system_scope, "cvbr.log_module") == nullptr) return LOGGER_ERR_INTERNAL;
  log_ctx->syslog_busy = true;
  int rc = 0;
  if (VarlibWrite(system_scope, "cvbr.log_module", mname) < 0 ||
      VarlibWrite(system_scope, "cvbr.log_descr", trc) < 0 ||
      VarlibWrite(system_scope, "cvbr.log_severity", severity_text(sev)) < 0) {
    rc = LOGGER_ERR_VAR_WRITE;
  } else {
    if ((rc = ulog_write("system_log", system_scope)) >= 0) rc = ulog_write("system_log.err_stack", system_scope);
  }
  // The flag is still set here, so the failure's own trace line is not recorded in its turn.
  if (rc < 0) tracelog_cv_post(2, trace_module_list::LOGGER, "%s", cvbr_strerror(rc));
  log_ctx->syslog_busy = false;
  return rc < 0 ? rc : 0;
}

void syslog_end_of_err_stack() {
  if (log_ctx != nullptr) log_ctx->end_of_err_stack = true;
}
