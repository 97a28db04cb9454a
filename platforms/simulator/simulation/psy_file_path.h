// Turns a simulated name ("c:/vas/idle.tml", "log", "c:name") into a host
// path under the simulation's root, checking it against the real tree.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platforms/simulator/simulation/api/psy_file.h"
#include "utils/common/result.h"

namespace zuk::sim {

// The host path of a simulated name, or a platform code: PSY_FILE_ERR_BAD_NAME
// for an empty name, a last component above 12 characters or an entry named
// "." or ".."; PSY_FILE_ERR_NOT_FOUND when the directory does not exist or
// resolves outside the root (through ".." or symbolic links);
// PSY_FILE_ERR_TOO_DEEP beyond the allowed levels. For psy_dir the result is
// the canonical directory, otherwise the canonical directory, "/" and the name.
Result<std::string> convert_path(const char* path, psy_filetype kind);

// As convert_path; for a file name whose final entry exists and is no
// symbolic link, `*entry` receives that entry's lstat; for a link only its
// st_mode is set (st_ino 0); for a missing entry it is all zero.
Result<std::string> convert_path(const char* path, psy_filetype kind, struct stat* entry);

// The part of a canonical directory below the root ("" for the root itself).
std::string path_below_root(const std::string& canonical);

}  // namespace zuk::sim
