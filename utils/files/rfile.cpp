#include "utils/files/rfile.h"

#include <string>

#include "platforms/terminal/filemngt/file_op.h"
#include "utils/files/file_io.h"

namespace {

std::string backup_of(const char* filename) {
  return std::string(filename) + "bak";
}

std::string scratch_of(const char* filename) {
  return std::string(filename) + "tmp";
}

bool exists(const std::string& name) {
  return FileOpFileExist(name.c_str()) == 1;
}

// A cut between "F becomes Fbak" and "Ftmp becomes F" leaves F missing and
// its last complete version in the backup: that version goes back in place
// before anything else is written.
int recover(const char* filename) {
  if (FileOpFileExist(filename) == 1) return 0;
  const std::string backup = backup_of(filename);
  if (!exists(backup)) return 0;
  return FileOpFileRename(backup.c_str(), filename);
}

// Makes the complete scratch copy the file; the file becomes the backup.
// Every step leaves a complete F, or a missing F with a complete backup.
int put_in_place(const char* filename) {
  const std::string backup = backup_of(filename);
  const std::string scratch = scratch_of(filename);
  if (exists(backup)) {
    if (const int rc = FileOpFileRemove(backup.c_str()); rc < 0) return rc;
  }
  bool moved = false;
  if (FileOpFileExist(filename) == 1) {
    if (const int rc = FileOpFileRename(filename, backup.c_str()); rc < 0) return rc;
    moved = true;
  }
  const int rc = FileOpFileRename(scratch.c_str(), filename);
  if (rc < 0 && moved) FileOpFileRename(backup.c_str(), filename);
  return rc;
}

// Brings a missing file back from its backup by way of the scratch copy, so
// that the backup stays and a cut copy is never taken for the file.
int restore(const char* filename) {
  const std::string scratch = scratch_of(filename);
  if (const int rc = file_copy(scratch.c_str(), backup_of(filename).c_str()); rc < 0) return rc;
  return FileOpFileRename(scratch.c_str(), filename);
}

}  // namespace

uint32_t rfile_open_read(const char* filename) {
  if (filename == nullptr) return 0;
  if (const uint32_t fid = FileOpFileOpen(filename, "r"); fid != 0) return fid;
  // Only a missing file is restored; one that is there but cannot be opened
  // is left to the caller.
  if (FileOpFileExist(filename) == 1 || !exists(backup_of(filename))) return 0;
  if (restore(filename) < 0) return 0;
  return FileOpFileOpen(filename, "r");
}

bool rfile_exists(const char* filename) {
  if (filename == nullptr) return false;
  return FileOpFileExist(filename) == 1 || exists(backup_of(filename));
}

uint32_t rfile_try_backup(const char* filename) {
  if (filename == nullptr) return 0;
  const std::string backup = backup_of(filename);
  if (!exists(backup)) return 0;
  if (FileOpFileExist(filename) == 1 && FileOpFileRemove(filename) < 0) return 0;
  if (FileOpFileRename(backup.c_str(), filename) < 0) return 0;
  return FileOpFileOpen(filename, "r");
}

uint32_t rfile_open_write(const char* filename) {
  if (filename == nullptr || recover(filename) < 0) return 0;
  return FileOpFileOpen(scratch_of(filename).c_str(), "w");
}

int rfile_commit_write(const char* filename) {
  if (filename == nullptr) return FILEOP_ERR_FAILED;
  if (!exists(scratch_of(filename))) return FILEOP_ERR_PATH_NOT_FOUND;
  if (const int rc = recover(filename); rc < 0) return rc;
  return put_in_place(filename);
}

int rfile_update(const char* filename, const void* data, uint16_t size, int offset, const void* head,
                 int h_size) {
  if (filename == nullptr) return FILEOP_ERR_FAILED;
  if (const int rc = recover(filename); rc < 0) return rc;
  const std::string scratch = scratch_of(filename);
  int rc = 0;
  if (FileOpFileExist(filename) == 1) {
    rc = file_copy(scratch.c_str(), filename);
  } else if (offset != 0) {
    return FILEOP_ERR_PATH_NOT_FOUND;  // as file_update on a missing file
  } else {
    rc = file_write(scratch.c_str(), nullptr, 0);  // no stale scratch content
  }
  if (rc == 0) rc = file_update(scratch.c_str(), data, size, offset, head, h_size);
  if (rc < 0) {
    FileOpFileRemove(scratch.c_str());
    return rc;
  }
  return put_in_place(filename);
}

int rfile_write(const char* filename, const void* data, int size) {
  if (filename == nullptr || size < 0 || (data == nullptr && size > 0)) return FILEOP_ERR_FAILED;
  if (const int rc = recover(filename); rc < 0) return rc;
  const std::string scratch = scratch_of(filename);
  if (const int rc = file_write(scratch.c_str(), data, static_cast<uint32_t>(size)); rc < 0) {
    FileOpFileRemove(scratch.c_str());
    return rc;
  }
  return put_in_place(filename);
}

int rfile_rename(const char* old_fn, const char* new_fn) {
  if (old_fn == nullptr || new_fn == nullptr) return FILEOP_ERR_FAILED;
  const std::string old_backup = backup_of(old_fn);
  if (exists(old_backup)) {
    if (const int rc = FileOpFileRename(old_backup.c_str(), backup_of(new_fn).c_str()); rc < 0) return rc;
  }
  return FileOpFileRename(old_fn, new_fn);
}

int rfile_drop_scratch(const char* filename) {
  if (filename == nullptr) return FILEOP_ERR_FAILED;
  const std::string scratch = scratch_of(filename);
  return exists(scratch) ? FileOpFileRemove(scratch.c_str()) : 0;
}

int rfile_remove(const char* filename) {
  if (filename == nullptr) return FILEOP_ERR_FAILED;
  int first = 0;
  for (const std::string& name : {std::string(filename), backup_of(filename), scratch_of(filename)}) {
    if (!exists(name)) continue;
    if (const int rc = FileOpFileRemove(name.c_str()); rc < 0 && first == 0) first = rc;
  }
  return first;
}
