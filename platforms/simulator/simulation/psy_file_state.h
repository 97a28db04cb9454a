// State of the simulated file system: the root, the current directory, the
// open-file bookkeeping and the handle tables. One object, reset by tests.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>

#include "platforms/simulator/simulation/api/psy_file.h"
#include "platforms/simulator/simulation/psy_file_handles.h"

namespace zuk::sim {

struct StreamCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

struct ListingCloser {
  void operator()(DIR* d) const { closedir(d); }
};
using Listing = std::unique_ptr<DIR, ListingCloser>;

// Who a file is, as its lstat tells: the same device, inode, type, rights
// and owner.
struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;  // 0: unknown
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;

  static FileIdentity of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_mode, st.st_uid, st.st_gid}; }
  bool known() const { return ino != 0; }
  bool operator==(const FileIdentity&) const = default;
};

struct OpenFile {
  std::unique_ptr<char[]> buffer;  // the stream's buffer; declared first so that it outlives the stream
  Stream stream;
  int slot = -1;           // bookkeeping slot; -1 when opened with bookkeeping suspended
  bool last_read = false;  // a write after a read must reposition first
  bool to_end = false;     // a kept append stream: at the end of the file before any seek
  std::string append_host;  // opened for appending only: the host path, for keeping the stream at close
  FileIdentity append_id;   // and the file it named then
};

// The stream of the last file opened for appending only and closed, kept
// open: the next append to that very file (trace lines, logs) takes it
// instead of opening the file again. Each write reached the disk already.
struct KeptAppend {
  std::string host;
  FileIdentity id;
  Stream stream;
};

// One entry of the open-file report.
struct FileInfo {
  bool used = false;
  uint32_t fid = 0;
  std::string filename;  // the simulated name as given
  std::string mode;      // the access mode as used
};

// Identifiers of files opened outside the bookkeeping (psy_file_open_unlisted)
// start here, far above any the ten open files can take.
inline constexpr uint32_t kUnlistedFirstId = 0x10000;

struct PsyFileState {
  std::string root;           // canonical host directory of "c:/"; empty until first use
  std::string current_dir = ".";  // below the root
  std::array<FileInfo, PSY_FILE_MAX_OPEN> file_infos{};
  uint32_t open_count = 0;
  bool embedded = false;      // bookkeeping suspended while the overflow report is traced
  HandleTable<OpenFile> files;
  HandleTable<OpenFile> unlisted{kUnlistedFirstId};
  KeptAppend kept;            // closed last; owns no handle
  HandleTable<Listing> searches;
  // Directories proven plain (no link on the way) below the root, by the
  // name they were asked under, with their canonical form; forgotten when
  // they or a directory above them is removed or renamed.
  std::unordered_map<std::string, std::string> checked_dirs;
  int16_t last_error = 0;     // what psyFileErrnoGet reports
};

PsyFileState& psy_file_state();

// Forgets the directories proven so far at or below `host_path`: called
// before that entry is removed or renamed, which takes them away.
void psy_file_forget_dirs(const std::string& host_path);

// The open file of an identifier, listed or not; null when it is unknown.
OpenFile* find_open_file(uint32_t fid);

// Closes every stream and listing and forgets the root and current directory,
// so that the next call takes the working directory as the root again.
void psy_file_reset();

// Platform code of a host error number.
int16_t psy_file_code_for_errno(int host_errno);

// Records the platform code of errno for psyFileErrnoGet and returns it.
int16_t psy_file_note_errno();

}  // namespace zuk::sim
