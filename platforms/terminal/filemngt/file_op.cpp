/*
 * Builds the paths of stored data and wraps the psy file calls, with convert mapping their
 * negative results. Creating, writing, resizing, renaming and removing first ask fileop_cut_check,
 * a test seam that can act out a power loss; a refused call never reaches the platform.
 * refused_by_cut remembers the refusal for FileOpFileErrnoGet until a later converted result or
 * permitted open clears it, so ask for the reason right after the failure.
 */
#include "platforms/terminal/filemngt/file_op.h"

#include <cstring>

#include "platforms/simulator/simulation/api/psy_file.h"
#include "platforms/terminal/filemngt/file_op_cut.h"
#include "utils/common/module_state.h"
#include "utils/tracelog/tracelog.h"

using zuk::terminal::CutPause;
using zuk::terminal::CutVerdict;
using zuk::terminal::fileop_cut_check;

// Entries must follow the order of storage_type. None ends in a slash, since FileOpFileName adds
// it. ST_TRACELOG and ST_MAIN share a directory, so equal names there mean the same file.
const char* const comp_pathes[ST_MAX] = {
    "c:/emb",     // ST_EMB_APP
    "c:/parser",  // ST_PARSER
    "c:/http",    // ST_HTTP_CACHE
    "c:/images",  // ST_IMAGES
    "c:/font",    // ST_FONTS
    "c:/log",     // ST_LOGS
    "c:/varlib",  // ST_VARLIB
    "c:/cfgm",    // ST_CFGM
    "c:/trans",   // ST_TRANS
    "c:",         // ST_TRACELOG
    "c:",         // ST_MAIN
};

namespace {

// Set when the test seam refused a call, so that the caller asking why gets
// the refusal rather than an older platform error.
bool refused_by_cut = false;

const zuk::StateReset reset_file_op{"file_op", [] { refused_by_cut = false; }};

// Platform file result to the wrappers' codes.
int convert(int rc) {
  // A platform result is newer than any remembered refusal.
  refused_by_cut = false;
  // Positive values are flattened to 0, so a call whose value matters must not pass its success
  // through here.
  if (rc >= 0) return 0;
  switch (rc) {
    case PSY_FILE_ERR_EXISTS:
      return FILEOP_ERR_FILE_EXISTS;
    case PSY_FILE_ERR_NOT_FOUND:
    case PSY_FILE_ERR_NO_MORE_ENTRIES:
      return FILEOP_ERR_PATH_NOT_FOUND;
    default:
      return FILEOP_ERR_FAILED;
  }
}

// Asks the test seam whether a changing call may act; false when it is cut.
bool may_change() {
  // A tear verdict counts as a refusal too: only writes can be done in part.
  if (fileop_cut_check() == CutVerdict::pass) return true;
  refused_by_cut = true;
  return false;
}

// A null pointer must not reach the trace's %s.
const char* shown(const char* name) {
  return name != nullptr ? name : "(null)";
}

// "r+" contains neither letter and opens unasked; later writes on that handle still meet the seam.
bool changes_content(const char* accessMode) {
  return accessMode != nullptr &&
         (std::strchr(accessMode, 'w') != nullptr || std::strchr(accessMode, 'a') != nullptr);
}

template <typename Length>
int write_through_seam(uint32_t fid, const void* buffer, Length length) {
  switch (fileop_cut_check()) {
    case CutVerdict::pass:
      return convert(psyFileWrite32(fid, buffer, length));
    case CutVerdict::tear:
      // Some of the bytes reach the disk before the power goes.
      psyFileWrite32(fid, buffer, zuk::terminal::fileop_torn_length(length));
      // A torn write then reports failure like a refused one, although part of the data may be on
      // disk.
      break;
    case CutVerdict::refuse:
      break;
  }
  refused_by_cut = true;
  return FILEOP_ERR_FAILED;
}

}  // namespace

int FileOpFileName(storage_type type, const char* name, char* path, int size) {
  if (type < 0 || type >= ST_MAX) return FILEOP_ERR_FAILED;
  if (name == nullptr) name = "";
  const char* dir = comp_pathes[type];
  const std::size_t dir_len = std::strlen(dir);
  const std::size_t name_len = std::strlen(name);
  const std::size_t prefix_len = type == ST_CFGM ? 1 : 0;
  // For "mib" under ST_CFGM this is 7 + 1 + 3 + 1 = 12, so `size` must be at least 13. The slash
  // and prefix are counted for an empty name as well, though neither is written then.
  const std::size_t full = dir_len + 1 + name_len + prefix_len;
  // A null `path` also ends here. Testing `size` for zero or less first keeps a negative value
  // from becoming huge in the cast.
  if (path == nullptr || size <= 0 || full + 1 > static_cast<std::size_t>(size))
    return FILEOP_ERR_MAX_PATH_LENGTH;
  // The "c" prefix is not counted: a 72-character ST_CFGM name passes with 7 + 1 + 72 = 80 and
  // gives an 81-character path.
  if (dir_len + 1 + name_len > static_cast<std::size_t>(FILEOP_MAX_NAME)) return FILEOP_ERR_NAME_TOO_LONG;
  char* out = path;
  std::memcpy(out, dir, dir_len);
  out += dir_len;
  if (name_len > 0) {
    *out++ = '/';
    // Configuration tables are stored under a "c" prefix: mib lands in c:/cfgm/cmib.
    if (prefix_len != 0) *out++ = 'c';
    std::memcpy(out, name, name_len);
    out += name_len;
  }
  *out = '\0';
  return 0;
}

int FileOpDirPath(storage_type type, char* path, int size) {
  return FileOpFileName(type, "", path, size);
}

uint32_t FileOpFileOpen(const char* fileName, const char* accessMode) {
  {
    // The pause ends with this block, so the open itself is still put to the seam.
    const CutPause trace_writes_are_not_counted;
    TRACE(WRAPPER, "Opening file %s", shown(fileName));
  }
  if (changes_content(accessMode) && !may_change()) return 0;
  // psyFileOpen returns a handle and bypasses convert, so an old refusal is cleared here;
  // otherwise it would hide the platform's reason.
  refused_by_cut = false;
  return psyFileOpen(fileName, accessMode);
}

int FileOpFileCreate(const char* fileName) {
  {
    const CutPause trace_writes_are_not_counted;
    TRACE(WRAPPER, "Creating file %s", shown(fileName));
  }
  if (!may_change()) return FILEOP_ERR_FAILED;
  return convert(psyFileCreate(fileName));
}

int FileOpFileClose(uint32_t fid) {
  return convert(psyFileClose(fid));
}

int FileOpFileMkDir(const char* dirName) {
  if (!may_change()) return FILEOP_ERR_FAILED;
  return convert(psyFileMkDir(dirName));
}

int FileOpFileRmDir(const char* dirName) {
  if (!may_change()) return FILEOP_ERR_FAILED;
  return convert(psyFileRmDir(dirName, PSY_FILE_RMDIR_RECURSIVE));
}

int FileOpFileExist(const char* fileName) {
  // Any stat failure reads as absent, not just a missing entry.
  psyFileStat_t st{};
  return psyFileStat(fileName, &st) == 0 ? 1 : 0;
}

int FileOpFileRename(const char* oldName, const char* newName) {
  {
    const CutPause trace_writes_are_not_counted;
    TRACE(WRAPPER, "Renaming file %s into %s", shown(oldName), shown(newName));
  }
  if (!may_change()) return FILEOP_ERR_FAILED;
  return convert(psyFileRename(oldName, newName));
}

int FileOpFileRemove(const char* fileName) {
  {
    const CutPause trace_writes_are_not_counted;
    TRACE(WRAPPER, "Removing file %s", shown(fileName));
  }
  if (!may_change()) return FILEOP_ERR_FAILED;
  return convert(psyFileRemove(fileName));
}

int FileOpFileErrnoGet() {
  // Answered without convert, which would clear the flag, so asking again gives the same code.
  if (refused_by_cut) return FILEOP_ERR_FAILED;
  return convert(psyFileErrnoGet());
}

int FileOpFileWrite(uint32_t fid, const void* buffer, uint16_t length) {
  return write_through_seam(fid, buffer, length);
}

int FileOpFileWrite32(uint32_t fid, const void* buffer, uint32_t length) {
  return write_through_seam(fid, buffer, length);
}

int FileOpFileRead(uint32_t fid, void* buffer, uint16_t* length) {
  return convert(psyFileRead(fid, buffer, length));
}

int FileOpFileRead32(uint32_t fid, void* buffer, uint32_t* length) {
  return convert(psyFileRead32(fid, buffer, length));
}

int FileOpFileSeek(uint32_t fid, int32_t offset, uint16_t fromWhere) {
  uint16_t origin = PSY_FILE_SEEK_SET;
  if (fromWhere == 2) origin = PSY_FILE_SEEK_CUR;
  if (fromWhere == 3) origin = PSY_FILE_SEEK_END;
  const int32_t rc = psyFileSeek(fid, offset, origin);
  // The new position is returned directly, because convert would turn it into 0.
  return rc >= 0 ? rc : convert(rc);
}

int FileOpFileChSize(uint32_t fid, uint32_t newLength) {
  if (!may_change()) return FILEOP_ERR_FAILED;
  return convert(psyFileChSize(fid, newLength));
}

int FileOpFileFindFirst(const char* dirName, char* fileFound, uint32_t* searchId) {
  return convert(psyFileFindFirst(dirName, fileFound, searchId));
}

int FileOpFileFindNext(char* fileFound, uint32_t searchId) {
  // The end of the listing arrives as FILEOP_ERR_PATH_NOT_FOUND, the same code as for a missing
  // path.
  return convert(psyFileFindNext(fileFound, searchId));
}

int FileOpFileFindClose(uint32_t searchId) {
  return convert(psyFileFindClose(searchId));
}
