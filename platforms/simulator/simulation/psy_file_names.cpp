// Operations on named entries: create, remove, rename, directories, status.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/simulation/api/psy_file.h"
#include "platforms/simulator/simulation/psy_file_path.h"
#include "platforms/simulator/simulation/psy_file_state.h"

using namespace zuk::sim;

namespace {

// Removes a single slash at the end; "/" alone is kept, since without it the path would be empty.
void drop_trailing_slash(std::string& path) {
  if (path.size() > 1 && path.back() == '/') path.pop_back();
}

// Copies at most PSY_FILE_MAX_PATH characters and a NUL.
void copy_out(char* out, const std::string& text) {
  std::size_t n = text.size() < PSY_FILE_MAX_PATH ? text.size() : PSY_FILE_MAX_PATH;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

// O_EXCL makes an existing name fail with PSY_FILE_ERR_EXISTS instead of opening it, so its
// contents stay as they are.
int16_t psyFileCreate(const char* fileName) {
  auto host = convert_path(fileName, psy_file);
  if (!host) return static_cast<int16_t>(host.error());
  int fd = ::open(host->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return psy_file_note_errno();
  ::close(fd);
  return 0;
}

int16_t psyFileRemove(const char* fileName) {
  auto host = convert_path(fileName, psy_file);
  if (!host) return static_cast<int16_t>(host.error());
  psy_file_forget_dirs(*host);
  // The caller gets PSY_FILE_ERR_NOT_FOUND whatever went wrong; the precise code is left in
  // last_error for psyFileErrnoGet.
  if (::unlink(host->c_str()) != 0) {
    psy_file_note_errno();
    return PSY_FILE_ERR_NOT_FOUND;
  }
  return 0;
}

int16_t psyFileRename(const char* oldName, const char* newName) {
  auto from = convert_path(oldName, psy_file);
  if (!from) return static_cast<int16_t>(from.error());
  struct stat target {};
  // convert_path zeroes target first, so a nonzero st_mode afterwards means the new name is taken.
  // st_ino would not do for this test, because it stays 0 for a link.
  auto to = convert_path(newName, psy_file, &target);
  if (!to) return static_cast<int16_t>(to.error());
  psy_file_forget_dirs(*from);
  // An existing target is kept: renaming never destroys another file.
  if (target.st_mode != 0) {
    psy_file_state().last_error = PSY_FILE_ERR_EXISTS;
    return PSY_FILE_ERR_NOT_FOUND;
  }
  if (std::rename(from->c_str(), to->c_str()) != 0) {
    psy_file_note_errno();
    return PSY_FILE_ERR_NOT_FOUND;
  }
  return 0;
}

int16_t psyFileMkDir(const char* dirName) {
  // psy_dir_create counts the new directory as one more level: below "a/b", which has depth 2, the
  // depth checked is 3.
  auto host = convert_path(dirName, psy_dir_create);
  if (!host) return static_cast<int16_t>(host.error());
  if (::mkdir(host->c_str(), 0777) != 0) return psy_file_note_errno();
  return 0;
}

int16_t psyFileRmDir(const char* dirName, uint32_t options) {
  auto host = convert_path(dirName, psy_file);
  if (!host) return static_cast<int16_t>(host.error());
  std::string path = std::move(host).value();
  // "c:/vas/" converts to a path that still ends in "/", and the conversion itself may have just
  // remembered the directory without that slash. The slash has to go first, or
  // psy_file_forget_dirs would not match that record.
  drop_trailing_slash(path);
  psy_file_forget_dirs(path);
  struct stat st {};
  // A directory that is already missing counts as removed.
  if (::lstat(path.c_str(), &st) != 0) return 0;
  if (!qt_rmdir(path.c_str(), options == PSY_FILE_RMDIR_RECURSIVE)) return PSY_FILE_ERR_NOT_FOUND;
  return 0;
}

int16_t psyFileChDir(const char* dirName) {
  auto host = convert_path(dirName, psy_dir);
  if (!host) return static_cast<int16_t>(host.error());
  std::string below = path_below_root(*host);
  // Kept relative to the root, so "c:/vas" is stored as "vas". The root is stored as ".", which
  // convert_path puts between the root and a relative name and then skips as a level.
  psy_file_state().current_dir = below.empty() ? "." : below;
  return 0;
}

// The buffer needs PSY_FILE_MAX_PATH + 1 bytes, because copy_out puts the NUL after up to that
// many characters.
int16_t psyFileGetCurDir(char* dirname) {
  if (dirname == nullptr) return ERR_INVALID_PARAMETER;
  const std::string& current = psy_file_state().current_dir;
  copy_out(dirname, current == "." ? std::string("c:/") : "c:/" + current);
  return 0;
}

int16_t psyFileStat(const char* fileName, psyFileStat_t* statBuf) {
  struct stat st {};
  // For an ordinary entry this lookup already fills st and no second one is needed; st_ino stays 0
  // for a link or a missing entry.
  auto host = convert_path(fileName, psy_file, &st);
  if (!host) return static_cast<int16_t>(host.error());
  if (statBuf == nullptr) return ERR_INVALID_PARAMETER;
  std::string path = std::move(host).value();
  drop_trailing_slash(path);
  // The name's own entry, when it is no link, was just looked at; a link is
  // followed here.
  if (st.st_ino == 0 && ::stat(path.c_str(), &st) != 0) {
    psy_file_note_errno();
    return PSY_FILE_ERR_NOT_FOUND;
  }
  *statBuf = psyFileStat_t{};
  statBuf->stMode = S_ISDIR(st.st_mode) ? 1 : 0;
  statBuf->stSize = static_cast<uint32_t>(st.st_size);
  statBuf->stMtime = static_cast<uint32_t>(st.st_mtime);
  return 0;
}
