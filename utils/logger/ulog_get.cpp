// Reading a log's raw records for sending.
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/error_codes.h"
#include "utils/files/file_io.h"
#include "utils/logger/ulog.h"
#include "utils/logger/ulog_replace.h"
#include "utils/logger/ulog_state.h"

// Opens the log for the raw reading that log_get continues and log_getting_finalize ends. A log
// without a file returns 0 with nothing open, so the next log_get reports size 0.
int log_get_init(tml_scope* scope, const char* name) {
  ulog_ctx* ulog = nullptr;
  if (const int rc = get_ulog_and_check_perms(name, scope, &ulog, ULOG_READ); rc < 0) return rc;
  (void)log_getting_finalize();
  const std::string path = ulog_path(ulog->file_name);
  // Recovery comes before the existence test: after an interrupted replacement the records may
  // exist only in the working copy.
  if (ulog_file_recover(ulog->file_name) < 0) return LOGGER_ERR_FILE;
  if (FileOpFileExist(path.c_str()) != 1) return 0;
  const uint32_t fid = FileOpFileOpen(path.c_str(), "r");
  if (fid == 0) return LOGGER_ERR_FILE;
  // Set only once the file is open, so no failure above leaves the log locked. While it is set,
  // ulog_write refuses the log.
  ulog->locked = 1;
  log_ctx->get_fid = fid;
  log_ctx->get_log = ulog;
  log_ctx->get_size = file_get_size(path.c_str());
  return 0;
}

int log_get(char* buffer, int* size) {
  const auto room = static_cast<uint16_t>(*size);
  if (log_ctx == nullptr || log_ctx->get_fid == 0) {
    *size = 0;
    return 0;
  }
  const bool larger = log_ctx->get_size > room;
  uint16_t n = larger ? room : static_cast<uint16_t>(log_ctx->get_size);
  if (FileOpFileRead(log_ctx->get_fid, buffer, &n) < 0) return LOGGER_ERR_FILE;
  *size = n;
  return larger ? 1 : 0;
}

int log_getting_finalize() {
  if (log_ctx == nullptr) return 0;
  if (log_ctx->get_fid != 0) FileOpFileClose(log_ctx->get_fid);
  if (log_ctx->get_log != nullptr) log_ctx->get_log->locked = 0;
  log_ctx->get_fid = 0;
  log_ctx->get_log = nullptr;
  return 0;
}
