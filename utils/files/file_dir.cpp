// Emptying and creating directories.
#include <strings.h>

#include <string>
#include <vector>

#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/container_of.h"
#include "utils/files/file_io.h"

namespace {

// Room for an entry name as the platform writes it.
constexpr std::size_t kEntryRoom = 260;

bool excluded(const char* name, const list_head* excl_list) {
  if (excl_list == nullptr) return false;
  for (const list_head* p = excl_list->next; p != excl_list; p = p->next) {
    const file_filter* item = ZUK_CONTAINER_OF(p, file_filter, list);
    if (item->name != nullptr && strcasecmp(item->name, name) == 0) return true;
  }
  return false;
}

// The entry names of a directory, without "." and ".."; false when it cannot
// be listed or holds nothing at all.
bool list_entries(const char* path, std::vector<std::string>& names) {
  char found[kEntryRoom] = {};
  uint32_t search = 0;
  if (FileOpFileFindFirst(path, found, &search) < 0) return false;
  // The whole listing is taken before anything is removed.
  do {
    const std::string name(found);
    if (name != "." && name != "..") names.push_back(name);
  } while (FileOpFileFindNext(found, search) == 0);
  FileOpFileFindClose(search);
  return true;
}

}  // namespace

int file_erase_dir(const char* path, list_head* excl_list) {
  if (path == nullptr) return FILEOP_ERR_FAILED;
  std::vector<std::string> names;
  if (!list_entries(path, names)) return FileOpFileRmDir(path);
  bool kept = false;
  for (const std::string& name : names) {
    if (excluded(name.c_str(), excl_list)) {
      kept = true;
      continue;
    }
    const std::string full = std::string(path) + "/" + name;
    if (const int rc = FileOpFileRemove(full.c_str()); rc < 0) {
      // A subdirectory goes with its contents.
      if (FileOpFileRmDir(full.c_str()) < 0) return rc;
    }
  }
  return kept ? 0 : FileOpFileRmDir(path);
}

int path_init(const char* dir) {
  if (dir == nullptr || *dir == '\0') return 0;
  const int rc = FileOpFileMkDir(dir);
  return rc == FILEOP_ERR_FILE_EXISTS ? 0 : rc;
}
