/*
 * Turns a service id and a short file name into a path in the configuration storage, and writes,
 * replaces or removes the files there. Replacing and removing resolve their names through
 * cfgm_file_name, while write_config_file works on a handle its caller has opened. The caller
 * finishes the temporary file first and then has update_config_file move it into place.
 */
#include "browser/cfgm/cfgm_files.h"

#include <cstring>
#include <string>

#include "browser/cfgm/cfgm_errors.h"
#include "browser/services/services.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/files/rfile.h"

namespace {

// Longest service id and file name together.
constexpr std::size_t kNameMax = 80;

}  // namespace

int cfgm_file_name(const char* f_name, const char* service_id, char* outbuf, int size) {
  const char* sid = service_id != nullptr ? service_id : ServiceGetCurrent();
  if (sid == nullptr || f_name == nullptr) return CFGM_ERR_CONFIGURE;
  const std::string name = std::string(sid) + f_name;
  // The limit counts id and name together: a 77-character id with "hcb" makes 80 and passes, one
  // of 78 is refused.
  if (name.size() > kNameMax) return CFGM_ERR_CONFIGURE;
  return FileOpFileName(ST_CFGM, name.c_str(), outbuf, size);
}

int write_config_file(uint32_t fid, const void* buffer, int size) {
  if (size <= 0) return 0;
  if (FileOpFileWrite32(fid, buffer, static_cast<uint32_t>(size)) != 0) return CFGM_ERR_FILE_WRITE;
  return 0;
}

int update_config_file(const char* from, const char* to) {
  char tmp[CFGM_PATH_SIZE];
  char final_name[CFGM_PATH_SIZE];
  if (const int rc = cfgm_file_name(from, nullptr, tmp, sizeof tmp); rc != 0) return rc;
  if (const int rc = cfgm_file_name(to, nullptr, final_name, sizeof final_name); rc != 0) return rc;
  if (FileOpFileExist(tmp) != 1) return CFGM_ERR_FILE_RENAME;
  // The reliable file's scratch copy is the final name followed by "tmp".
  const std::string scratch = std::string(final_name) + "tmp";
  // A scratch copy left by an interrupted update is removed first, so that the rename meets no
  // existing target.
  if (FileOpFileExist(scratch.c_str()) == 1 && FileOpFileRemove(scratch.c_str()) != 0) return CFGM_ERR_FILE_RENAME;
  if (FileOpFileRename(tmp, scratch.c_str()) != 0) return CFGM_ERR_FILE_RENAME;
  if (rfile_commit_write(final_name) != 0) return CFGM_ERR_FILE_RENAME;
  return 0;
}

int cfgm_remove_files(const char* sid, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    char path[CFGM_PATH_SIZE];
    if (const int rc = cfgm_file_name(name, sid, path, sizeof path); rc != 0) return rc;
    // Files removed before a failure stay removed.
    if (const int rc = rfile_remove(path); rc != 0) return rc;
  }
  return 0;
}
