/*
 * Owns the one state object shared by the file calls and translates host errors into platform
 * codes. When a host call fails, psy_file_note_errno stores the code in that object, where
 * psyFileErrnoGet reads it later.
 */
#include "platforms/simulator/simulation/psy_file_state.h"

#include <cerrno>

#include "utils/common/module_state.h"

namespace zuk::sim {

PsyFileState& psy_file_state() {
  static PsyFileState state;
  return state;
}

void psy_file_reset() { psy_file_state() = PsyFileState{}; }

void psy_file_forget_dirs(const std::string& host_path) {
  // Compares the canonical form, not the key, since one directory may be remembered under several
  // names, such as "/sim/a" and "/sim/./a".
  std::erase_if(psy_file_state().checked_dirs, [&host_path](const auto& known) {
    const std::string& dir = known.second;
    // The separator test makes "/sim/a" match itself and "/sim/a/b" but not "/sim/ab".
    return dir.compare(0, host_path.size(), host_path) == 0 &&
           (dir.size() == host_path.size() || dir[host_path.size()] == '/');
  });
}

namespace {

// Open files and searches are closed; the files under the root stay on disk.
const StateReset reset_psy_files{"psy_files", [] { psy_file_reset(); }};

}  // namespace

int16_t psy_file_code_for_errno(int host_errno) {
  switch (host_errno) {
    case 0:
      return 0;
    case ENOENT:
      return PSY_FILE_ERR_NOT_FOUND;
    case EACCES:
      return PSY_FILE_ERR_ACCESS;
    case ENOMEM:
      return ERR_SYS_RESOURCE_PB;
    case EEXIST:
      return PSY_FILE_ERR_EXISTS;
    case EMFILE:
    case ENFILE:
      return PSY_FILE_ERR_TOO_MANY_OPEN;
    case ENOSPC:
      return PSY_FILE_ERR_DISK_FULL;
    default:
      return ERR_SYS_RESOURCE_PB;
  }
}

int16_t psy_file_note_errno() {
  // Reads errno, so it must run before another library call can overwrite it.
  int16_t code = psy_file_code_for_errno(errno);
  psy_file_state().last_error = code;
  return code;
}

}  // namespace zuk::sim

int16_t psyFileErrnoGet() { return zuk::sim::psy_file_state().last_error; }
