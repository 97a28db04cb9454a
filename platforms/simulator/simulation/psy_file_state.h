// State of the simulated file system: the root, the current directory, the
// open-file bookkeeping and the handle tables. One object, reset by tests.
#pragma once

#include <dirent.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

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

struct OpenFile {
  std::unique_ptr<char[]> buffer;  // the stream's buffer; declared first so that it outlives the stream
  Stream stream;
  int slot = -1;           // bookkeeping slot; -1 when opened with bookkeeping suspended
  bool last_read = false;  // a write after a read must reposition first
};

// One entry of the open-file report.
struct FileInfo {
  bool used = false;
  uint32_t fid = 0;
  std::string filename;  // the simulated name as given
  std::string mode;      // the access mode as used
};

struct PsyFileState {
  std::string root;           // canonical host directory of "c:/"; empty until first use
  std::string current_dir = ".";  // below the root
  std::array<FileInfo, PSY_FILE_MAX_OPEN> file_infos{};
  uint32_t open_count = 0;
  bool embedded = false;      // bookkeeping suspended while the overflow report is traced
  HandleTable<OpenFile> files;
  HandleTable<Listing> searches;
  int16_t last_error = 0;     // what psyFileErrnoGet reports
};

PsyFileState& psy_file_state();

// Closes every stream and listing and forgets the root and current directory,
// so that the next call takes the working directory as the root again.
void psy_file_reset();

// Platform code of a host error number.
int16_t psy_file_code_for_errno(int host_errno);

// Records the platform code of errno for psyFileErrnoGet and returns it.
int16_t psy_file_note_errno();

}  // namespace zuk::sim
