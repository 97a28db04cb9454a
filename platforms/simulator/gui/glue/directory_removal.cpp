// Removing a simulated directory, with no toolkit: the simulation's file
// system and the start-up's clean-up share it.
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platforms/simulator/gui/glue/sim_glue.h"

namespace {

namespace fs = std::filesystem;

bool remove_tree(const fs::path& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return false;
  for (const fs::directory_entry& entry : it) {
    const fs::file_status status = entry.symlink_status(ec);
    if (ec) return false;
    if (fs::is_symlink(status)) {
      // A link is removed itself and never followed: what it points to
      // lies outside the tree.
      if (!fs::remove(entry.path(), ec)) return false;
    } else if (fs::is_directory(status)) {
      if (!remove_tree(entry.path())) return false;
    } else {
      // A read-only file is protected: it stops the removal as it would on
      // the terminal's original host, rather than going silently.
      if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) return false;
      if (!fs::remove(entry.path(), ec)) return false;
    }
  }
  return ::rmdir(dir.c_str()) == 0;
}

}  // namespace

bool qt_rmdir(const char* pDirName, bool bRecursive) {
  if (pDirName == nullptr) return false;
  if (!bRecursive) return ::rmdir(pDirName) == 0;
  return remove_tree(pDirName);
}
