// Log files: their names, sizes, the running total and removal.
#include <cstdio>
#include <cstring>

#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/common_globals.h"
#include "utils/common/error_codes.h"
#include "utils/files/file_io.h"
#include "utils/logger/ulog.h"
#include "utils/logger/ulog_state.h"
#include "varlib/varlib.h"

namespace {

// Names, measures and deletes log files, and keeps the running total in the variable
// "cvbr.log_size" in step with each deletion. Emptying a log means removing its file: clear_ulog,
// clear_ulogs and destroy_ulogs all go through remove_log_file, which takes the file's size off
// the total. The declarations stay, except that destroy_ulogs also drops the service's scope.
constexpr char kLogSize[] = "cvbr.log_size";
constexpr char kCounter[] = "cvbr.ulog_cntr";

// The stored value is read as an int32_t, so it suits just the variables that are kept in that
// form.
zuk::Result<int32_t> read_int(const char* name) {
  auto value = VarlibRead(system_scope, name);
  if (!value || *value == nullptr) return zuk::Error{LOGGER_ERR_VAR_READ};
  return *static_cast<const int32_t*>(*value);
}

}  // namespace

// Id 26 with the extension "log" gives "x0000001alog", 12 characters, which with the terminator
// fill ULOG_FILE_NAME_SIZE. A shorter extension is padded with spaces on its left.
void id_2_name(uint32_t id, char* str, std::size_t size, const char* ext) {
  if (size == 0) return;
  std::snprintf(str, size, "x%08x%3s", static_cast<unsigned>(id), ext);
}

std::string ulog_path(const char* file_name) {
  char path[256] = {};
  if (FileOpFileName(ST_LOGS, file_name, path, sizeof path) < 0) return {};
  return path;
}

// The raised counter is stored before it is handed out, so a number is returned just when the
// write succeeded.
int get_glob_cntr() {
  auto counter = read_int(kCounter);
  if (!counter) return LOGGER_ERR_VAR_READ;
  const int32_t next = *counter + 1;
  if (VarlibWrite(system_scope, kCounter, &next) < 0) return LOGGER_ERR_VAR_WRITE;
  return next;
}

int update_size_var(int32_t delta) {
  auto size = read_int(kLogSize);
  if (!size) return LOGGER_ERR_VARLIB;
  // Added in 64 bits and then held between 0 and INT32_MAX: a total of 100 with a delta of -300
  // becomes 0. The new total is returned, so callers test for a negative result and not for 0.
  int64_t total = static_cast<int64_t>(*size) + delta;
  if (total < 0) total = 0;
  if (total > INT32_MAX) total = INT32_MAX;
  const auto value = static_cast<int32_t>(total);
  if (VarlibWrite(system_scope, kLogSize, &value) < 0) return LOGGER_ERR_VAR_WRITE;
  return value;
}

int log_total_size() {
  char dir[256] = {};
  if (FileOpDirPath(ST_LOGS, dir, sizeof dir) < 0) return LOGGER_ERR_DIR_INIT;
  char found[272] = {};
  uint32_t search = 0;
  int64_t total = 0;
  if (FileOpFileFindFirst(dir, found, &search) < 0) return 0;
  do {
    if (std::strcmp(found, ".") == 0 || std::strcmp(found, "..") == 0) continue;
    // The search gives bare names, so the full path is built for each one.
    total += file_get_size(ulog_path(found).c_str());
  } while (FileOpFileFindNext(found, search) >= 0);
  FileOpFileFindClose(search);
  return total > INT32_MAX ? INT32_MAX : static_cast<int>(total);
}

int remove_log_file(const char* name) {
  const std::string path = ulog_path(name);
  if (FileOpFileExist(path.c_str()) <= 0) return 0;
  // The size has to be read while the file still exists.
  const auto size = static_cast<int32_t>(file_get_size(path.c_str()));
  if (FileOpFileRemove(path.c_str()) < 0) return LOGGER_ERR_FILE;
  const int rc = update_size_var(-size);
  return rc < 0 ? rc : 0;
}

int clear_ulog(const char* name, const char* uri) {
  ulog_ctx* ulog = get_ulog(uri, name);
  if (ulog == nullptr) return LOGGER_ERR_INVALID_LOGGER;
  return remove_log_file(ulog->file_name);
}

// A null address empties the logs of all services; the first failure ends the loop with the
// remaining logs untouched.
int clear_ulogs(const char* uri) {
  if (log_ctx == nullptr) return 0;
  for (ulog_ctx* ulog : log_ctx->uloggers) {
    if (uri != nullptr && ulog->ulog_scope->scope_uri != uri) continue;
    if (const int rc = remove_log_file(ulog->file_name); rc < 0) return rc;
  }
  return 0;
}

int destroy_ulogs(const char* uri) {
  if (log_ctx == nullptr || uri == nullptr) return 0;
  // Kept until the end: the scope is dropped even if a file could not be removed, and the caller
  // still gets the code.
  const int rc = clear_ulogs(uri);
  auto& scopes = log_ctx->scopes;
  for (auto it = scopes.begin(); it != scopes.end(); ++it) {
    if ((*it)->scope_uri != uri) continue;
    // The scope owns these logs, so they are forgotten before the erase frees them;
    // log_ctx->uloggers refers to logs by plain pointers.
    for (auto& ulog : (*it)->loggers) ulog_forget(ulog.get());
    scopes.erase(it);
    break;
  }
  return rc;
}
