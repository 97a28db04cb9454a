/*
 * Starts, stops and erases the logger. Starting installs the logger's functions as hooks for the
 * trace log, the compiler and the variable library, points log_ctx at the shared log record, then
 * prepares the directory, the size and the logs of the system scope. A null log_ctx means the
 * logger is off, and a failed start returns to that state.
 */
#include "utils/logger/logger.h"

#include "browser/tmlparse/log_decl.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/common_globals.h"
#include "utils/common/error_codes.h"
#include "utils/common/errors.h"
#include "utils/files/file_io.h"
#include "utils/logger/syslog.h"
#include "utils/logger/ulog.h"
#include "utils/logger/ulog_state.h"
#include "utils/tracelog/tracelog.h"
#include "utils/tracelog/tracelog_state.h"
#include "varlib/ulog_hooks.h"
#include "varlib/varlib.h"

namespace {

constexpr char kEmbeddedService[] = "emb:/";

int declare_entry(const char* name, int perms, const char* css, tml_scope* scope) {
  return ulog_declare(name, perms, css, scope);
}
// Answers 0 when the logger is off or the log is unknown. The loop does not stop at a match, so
// the last log of that name counts.
int has_var_entry(const char* log, const char* var) {
  ulog_ctx* ulog = nullptr;
  if (log_ctx == nullptr) return 0;
  for (ulog_ctx* u : log_ctx->uloggers) {
    if (u->name == log) ulog = u;
  }
  return ulog != nullptr ? ulog_has_var(ulog, var) : 0;
}

// These hooks stay installed after a failed start or a close, so they can be called while log_ctx
// is null.
void install_entries() {
  tracelog().syslog = syslog_rec;
  compiler_ulog_declare.install(declare_entry);
  compiler_ulog_add_var.install(ulog_add_var);
  compiler_ulog_add_layout.install(ulog_add_layout);
  compiler_ulog_decl_finalize.install(ulog_decl_finalize);
  compiler_ulog_has_var.install(has_var_entry);
  varlib_ulog_load_scope.install(ulog_load_scope);
  varlib_destroy_ulogs.install(destroy_ulogs);
}

// Empties the record, turns the logger off and traces the reason. The code is handed back
// unchanged so that log_init can return it directly.
int switch_off(int code) {
  log_record().reset();
  log_ctx = nullptr;
  tracelog_cv_post(2, trace_module_list::LOGGER, "%s", cvbr_strerror(code));
  return code;
}

}  // namespace

int log_init() {
  install_entries();
  log_ctx = &log_record();
  log_ctx->reset();
  char dir[256] = {};
  // The path is prepared only when it could be obtained; either failure gives the same code.
  if (FileOpDirPath(ST_LOGS, dir, sizeof dir) < 0 || path_init(dir) < 0) return switch_off(LOGGER_ERR_DIR_INIT);
  const int total = log_total_size();
  // A negative total is itself an error code and is passed on.
  if (total < 0) return switch_off(total);
  // Without a system scope holding both variables, no size is published and no logs are loaded,
  // yet the start still succeeds.
  if (system_scope != nullptr && VarlibLookup(system_scope, "USER_LOG_CFG") != nullptr &&
      VarlibLookup(system_scope, "cvbr.log_size") != nullptr) {
    const int32_t value = total;
    if (VarlibWrite(system_scope, "cvbr.log_size", &value) < 0) return switch_off(LOGGER_ERR_VARLIB);
    // The loader's own code is returned, and unlike switch_off nothing is traced here.
    if (const int rc = ulog_load_scope(system_scope); rc < 0) {
      log_record().reset();
      log_ctx = nullptr;
      return rc;
    }
  }
  (void)clear_ulog("system_log.err_stack", kEmbeddedService);
  return 0;
}

int log_close() {
  // Closing a logger that is off does nothing, so a second close is harmless.
  if (log_ctx == nullptr) return 0;
  (void)clear_ulog("system_log.err_stack", kEmbeddedService);
  log_ctx->reset();
  log_ctx = nullptr;
  return 0;
}

// Works from the directory alone and leaves log_ctx as it is. Any erase error is reported as
// LOGGER_ERR_FILE.
int log_full_destroy() {
  char dir[256] = {};
  if (FileOpDirPath(ST_LOGS, dir, sizeof dir) < 0) return LOGGER_ERR_DIR_INIT;
  const int rc = file_erase_dir(dir, nullptr);
  return rc < 0 ? LOGGER_ERR_FILE : 0;
}
