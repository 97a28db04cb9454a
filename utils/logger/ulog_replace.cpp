/*
 * Rewrites a log by copying a byte range of the open old file, plus extra bytes, into a second
 * file and then swapping the names. ulog_file_recover tells from which of the two files exist how
 * far an interrupted swap got. It has to run before a replacement, which opens the working copy
 * for writing and would overwrite records held only there.
 */
#include "utils/logger/ulog_replace.h"

#include <cstring>
#include <vector>

#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/error_codes.h"
#include "utils/files/file_io.h"
#include "utils/logger/ulog.h"

namespace {

// Copies in chunks of at most 4096 bytes, so memory use does not grow with the log. From 100 to
// 9000 it copies 4096, 4096 and 708 bytes.
int copy_range(uint32_t src, uint32_t dst, uint32_t from, uint32_t to) {
  std::vector<uint8_t> chunk(4096);
  for (uint32_t pos = from; pos < to;) {
    const uint32_t n = to - pos < chunk.size() ? to - pos : static_cast<uint32_t>(chunk.size());
    if (read_block(src, chunk.data(), n, static_cast<int32_t>(pos)) < 0) return LOGGER_ERR_FILE;
    if (FileOpFileWrite32(dst, chunk.data(), n) < 0) return LOGGER_ERR_FILE;
    pos += n;
  }
  return 0;
}

}  // namespace

std::string ulog_work_path(const char* file_name) {
  std::string name = file_name;
  if (name.size() >= 3) name.replace(name.size() - 3, 3, "tmp");
  return ulog_path(name.c_str());
}

int ulog_file_recover(const char* file_name) {
  const std::string path = ulog_path(file_name);
  const std::string work = ulog_work_path(file_name);
  if (FileOpFileExist(work.c_str()) != 1) return 0;
  if (FileOpFileExist(path.c_str()) == 1) {
    return FileOpFileRemove(work.c_str()) < 0 ? LOGGER_ERR_FILE : 0;
  }
  return FileOpFileRename(work.c_str(), path.c_str()) < 0 ? LOGGER_ERR_FILE : 0;
}

int ulog_file_replace(const char* file_name, uint32_t src, uint32_t from, uint32_t to,
                      std::span<const uint8_t> extra) {
  const std::string path = ulog_path(file_name);
  const std::string work = ulog_work_path(file_name);
  const uint32_t dst = FileOpFileOpen(work.c_str(), "w");
  if (dst == 0) return LOGGER_ERR_FILE;
  int rc = src != 0 ? copy_range(src, dst, from, to) : 0;
  if (rc == 0 && !extra.empty() && FileOpFileWrite32(dst, extra.data(), static_cast<uint32_t>(extra.size())) < 0) {
    rc = LOGGER_ERR_FILE;
  }
  // A failed close counts as a failed write, since the old log is removed next; an earlier error
  // code is kept.
  if (FileOpFileClose(dst) < 0 && rc == 0) rc = LOGGER_ERR_FILE;
  if (rc != 0) {
    (void)FileOpFileRemove(work.c_str());
    return rc;
  }
  // From here the copy is whole: recovery puts it in place if we stop.
  if (FileOpFileExist(path.c_str()) == 1 && FileOpFileRemove(path.c_str()) < 0) {
    (void)FileOpFileRemove(work.c_str());
    return LOGGER_ERR_FILE;
  }
  // When this rename fails, the working copy stays, as it now holds the only records; the next
  // ulog_file_recover tries the rename again.
  if (FileOpFileRename(work.c_str(), path.c_str()) < 0) return LOGGER_ERR_FILE;
  return 0;
}
