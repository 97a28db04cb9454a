// The pending browser error: recording, reporting and the system-log record.
#include "browser/cvbr/engine/cvbr_errors.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/fpm.h"
#include "utils/common/common_globals.h"
#include "utils/common/errors.h"
#include "utils/common/module_state.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"

namespace {

cvbr_err_ctx g_err_ctx;

const zuk::StateReset reset_cvbr_err{"cvbr_err", [] { g_err_ctx = cvbr_err_ctx{}; }};

// The longest part of a file name shown in the error line.
constexpr std::size_t kFileShown = 120;

}  // namespace

cvbr_err_ctx* const cvbr_err = &g_err_ctx;

void cvbr_err_ctx_reset() {
  g_err_ctx = cvbr_err_ctx{};
}

void cvbr_exception(int code, int line) {
  g_err_ctx.err_reason = g_err_ctx.err_code;
  g_err_ctx.err_code = code;
  g_err_ctx.err_line = line;
  g_err_ctx.type = GENERIC_ERROR;
}

void cvbr_exception_reason(int code, int reason, int line) {
  // A second error keeps the first as its reason.
  const bool first = g_err_ctx.err_code == 0;
  cvbr_exception(code, line);
  if (first) g_err_ctx.err_reason = reason;
}

void cvbr_exception_uri(int code, const char* uri, int line) {
  cvbr_exception(code, line);
  g_err_ctx.type = URI_ERROR;
  const char* src = uri != nullptr ? uri : "";
  const std::size_t n = strnlen(src, CVBR_ERR_URI_SIZE - 1);
  std::memcpy(g_err_ctx.ctx.uri, src, n);
  g_err_ctx.ctx.uri[n] = '\0';
}

void cvbr_exception_file(int code, const char* file, int line) {
  cvbr_exception(code, line);
  g_err_ctx.type = FILE_ERROR;
  g_err_ctx.ctx.file = file;
}

int cvbr_err_pending() {
  return g_err_ctx.err_code;
}

int cvbr_err_is_fatal(int code) {
  return code >= -32609 && code <= -32600 ? 1 : 0;
}

int cvbr_err_need_reason(int code) {
  return code < -32624 ? 1 : 0;
}

void cvbr_write_err_codes(int32_t low, int32_t high) {
  // The error is reported all the same; only the page showing the codes
  // would miss them.
  for (const auto& [name, value] : {std::pair{"err.code.low", low}, std::pair{"err.code.high", high}}) {
    if (const int rc = VarlibCast(system_scope, name, &value, TML_VAR_INT, nullptr, 0); rc < 0)
      TRACE(MAIN_APP, "VarlibCast %s: %d", name, rc);
  }
}

int handle_error() {
  const int code = g_err_ctx.err_code;
  if (code == 0) return 0;

  const char* text = cvbr_strerror(code);
  const char* address = "";
  if (g_err_ctx.type == URI_ERROR)
    address = g_err_ctx.ctx.uri;
  else if (g_err_ctx.cvbr_ctx != nullptr)
    address = g_err_ctx.cvbr_ctx->uri;
  std::string suffix;
  if (g_err_ctx.type == FILE_ERROR && g_err_ctx.ctx.file != nullptr)
    suffix =
        std::string("\nfile: ") + std::string(g_err_ctx.ctx.file, strnlen(g_err_ctx.ctx.file, kFileShown));

  if (system_scope != nullptr) cvbr_write_err_codes(cvbr_error_code, code);
  cvbr_error_code = 0;

  // Every error's line becomes err.description, so that the error page shows
  // the error it is shown for, never an older line or "OK".
  constexpr const char* kLine = "%s\nerr id: %d.%d.%d\nuri: \"%s\"%s";
  tracelog_cv_post(2, trace_module_list::MAIN_APP, kLine, text, code, g_err_ctx.err_reason, g_err_ctx.err_line,
                   address, suffix.c_str());

  g_err_ctx.err_code = 0;
  if (cvbr_err_is_fatal(code) != 0 || g_err_ctx.err_screen_flag != 0 || g_err_ctx.cvbr_ctx == nullptr)
    return 1;
  return 0;
}

int submit_error() {
  try {
    const std::string log = "SYSTEM";
    const std::string decl = "system_log.err_stack";
    const std::string address = "/log/systemlog";
    return Fpm_logsub(log.c_str(), decl.c_str(), system_scope, address.c_str());
  } catch (const std::bad_alloc&) {
    return CVBR_ERR_MEMORY;
  }
}
