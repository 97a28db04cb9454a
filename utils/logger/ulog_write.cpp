// Appending records, and keeping the logs within their size limit by
// cutting them in half.
#include <cstring>
#include <vector>

#include "browser/tmlparse/tml_post.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/common_globals.h"
#include "utils/common/error_codes.h"
#include "utils/common/errors.h"
#include "utils/common/progress_bar.h"
#include "utils/files/file_io.h"
#include "utils/logger/ulog.h"
#include "utils/logger/ulog_replace.h"
#include "utils/logger/ulog_state.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"

namespace {

// A log this long is cut whatever the limit.
constexpr uint32_t kHardCut = 31744;
// A log of this many bytes or fewer is never cut.
constexpr uint32_t kNeverCut = 2047;
// Percent of the limit that one log may reach.
constexpr int32_t kShareLimit = 80;
constexpr uint32_t kWindow = 16;
constexpr uint32_t kStep = 8;


class FileHandle {
 public:
  explicit FileHandle(uint32_t fid) : fid_(fid) {}
  ~FileHandle() { close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  uint32_t get() const { return fid_; }
  int close() {
    const int rc = fid_ != 0 ? FileOpFileClose(fid_) : 0;
    fid_ = 0;
    return rc;
  }

 private:
  uint32_t fid_;
};

// The offset of the first record start at or after `from`.
int find_record(uint32_t fid, uint32_t size, uint32_t from, uint32_t* at) {
  uint8_t window[kWindow];
  for (uint32_t pos = from;; pos += kStep) {
    const uint32_t n = pos < size ? (size - pos < kWindow ? size - pos : kWindow) : 0;
    if (n > 0 && read_block(fid, window, n, static_cast<int32_t>(pos)) < 0) return LOGGER_ERR_FILE;
    int off = -1;
    if (get_next_log_record(window, static_cast<int>(n), &off) == 0) {
      *at = pos + static_cast<uint32_t>(off);
      return 0;
    }
    if (n < kWindow) return LOGGER_ERR_NO_RECORDS;
  }
}

zuk::Result<int32_t> read_limit() {
  auto value = VarlibRead(system_scope, "cvbr.log_size_limit");
  if (!value || *value == nullptr) return zuk::Error{LOGGER_ERR_VARLIB};
  return *static_cast<const int32_t*>(*value);
}

}  // namespace

int cut_single_log(ulog_ctx* ulog) {
  progress_bar("cvbr.msg.logs_size_reducing");
  if (ulog_file_recover(ulog->file_name) < 0) return LOGGER_ERR_FILE;
  const std::string path = ulog_path(ulog->file_name);
  if (FileOpFileExist(path.c_str()) != 1) return 0;
  FileHandle in(FileOpFileOpen(path.c_str(), "r"));
  if (in.get() == 0) return LOGGER_ERR_FILE;
  const uint32_t size = file_get_size(path.c_str());
  if (size <= kNeverCut) return 0;
  uint32_t cut = 0;
  if (const int rc = find_record(in.get(), size, size / 2, &cut); rc != 0) return rc;
  // The kept records go to a working copy that replaces the log whole.
  const int replaced = ulog_file_replace(ulog->file_name, in.get(), cut, size, {});
  in.close();
  if (replaced < 0) return replaced;
  const int rc = update_size_var(-static_cast<int32_t>(cut));
  return rc < 0 ? rc : 0;
}

int cut_logs() {
  if (log_ctx == nullptr) return 0;
  for (ulog_ctx* ulog : log_ctx->uloggers) {
    if (const int rc = cut_single_log(ulog); rc < 0) return rc;
  }
  return 0;
}

int ulog_write(const char* name, tml_scope* scope) {
  ulog_ctx* ulog = nullptr;
  if (const int rc = get_ulog_and_check_perms(name, scope, &ulog, ULOG_WRITE); rc < 0) return rc;
  if (ulog->locked != 0) return LOGGER_ERR_LOCKED;
  const std::string path = ulog_path(ulog->file_name);
  std::vector<const char*> names;
  names.reserve(ulog->vars.size());
  for (const auto& v : ulog->vars) names.push_back(v.c_str());
  std::vector<uint8_t> record(ULOG_RECORD_MAX);
  if (ulog_file_recover(ulog->file_name) < 0) return LOGGER_ERR_FILE;
  const uint32_t before = file_get_size(path.c_str());
  const int len = tml_logrec(names.data(), static_cast<int>(names.size()), scope, record.data(), ULOG_RECORD_MAX);
  if (len < 0) return LOGGER_ERR_PARSER;
  // The log is replaced whole: a power cut leaves it as it was or with the record.
  if (ulog_file_recover(ulog->file_name) < 0) return LOGGER_ERR_FILE;
  {
    FileHandle in(FileOpFileExist(path.c_str()) == 1 ? FileOpFileOpen(path.c_str(), "r") : 0);
    const uint32_t size = in.get() != 0 ? file_get_size(path.c_str()) : 0;
    if (ulog_file_replace(ulog->file_name, in.get(), 0, size, {record.data(), static_cast<std::size_t>(len)}) <
        0) {
      return LOGGER_ERR_FILE;
    }
  }
  const int total = update_size_var(len);
  if (total < 0) return total;
  auto limit = read_limit();
  if (!limit) return limit.error();
  const int64_t limit_bytes = static_cast<int64_t>(*limit) * 1024;
  const int64_t k = limit_bytes / 100;
  int rc = 0;
  bool cut = false;
  // A limit below 1 leaves no per-log share: only the fixed size and the total count.
  if (before >= kHardCut || (k >= 1 && before / k >= kShareLimit)) {
    rc = cut_single_log(ulog);
    cut = true;
  } else if (total > limit_bytes) {
    rc = cut_logs();
    cut = true;
  }
  if (rc < 0) {
    tracelog_cv_post(2, trace_module_list::LOGGER, "%s", cvbr_strerror(rc));
    return rc;
  }
  if (cut) tracelog_cv_post(1, trace_module_list::LOGGER, "Critical DFS free space-logs have been reduced by half");
  return 0;
}

int process_logrecs(std::span<const char* const> names, tml_scope* scope) {
  for (const char* name : names) {
    if (const int rc = ulog_write(name, scope); rc != 0) return rc;
  }
  return 0;
}
