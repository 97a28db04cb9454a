// Opening, reading, writing, seeking and sizing files.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platforms/simulator/simulation/api/psy_file.h"
#include "platforms/simulator/simulation/psy_file_path.h"
#include "platforms/simulator/simulation/psy_file_state.h"
#include "utils/tracelog/tracelog.h"

namespace zuk::sim {
namespace {

constexpr std::size_t kMaxModeLength = 4;

// Lists the ten open files when one more is asked for, so that a leak can be
// found from the trace. Files the trace opens itself must not be counted.
void report_too_many(const char* fileName, const char* accessMode) {
  PsyFileState& st = psy_file_state();
  st.embedded = true;
  TRACE(SIMUL, "ERR psyFileOpen: too many file already openned, trying to open file: \"%s\" with mode: \"%s\"",
        fileName, accessMode);
  for (std::size_t i = 0; i < st.file_infos.size(); ++i) {
    const FileInfo& info = st.file_infos[i];
    TRACE(SIMUL, "%02d: mode = \"%s\", file = \"%s\"", static_cast<int>(i), info.mode.c_str(),
          info.filename.c_str());
  }
  st.embedded = false;
}

// A stream that was read from must be repositioned before it is written to.
std::FILE* stream_for_write(OpenFile& file) {
  if (file.last_read) {
    std::fseek(file.stream.get(), 0, SEEK_CUR);
    file.last_read = false;
  }
  return file.stream.get();
}

std::FILE* stream_for_read(OpenFile& file) {
  file.last_read = true;
  return file.stream.get();
}

// A kept append stream stands where its last write ended; opened afresh it
// would stand at the end of the file as it is now.
void go_to_end_if_kept(OpenFile& file) {
  if (!file.to_end) return;
  file.to_end = false;
  fseeko(file.stream.get(), 0, SEEK_END);
}

// "w" and "a" without "+".
bool write_only(const std::string& mode) {
  return (mode[0] == 'w' || mode[0] == 'a') && mode.find('+') == std::string::npos;
}

// The size of the file under a stream, asked of the file itself: a seek to
// the end would make the stream read the file's last block only to leave it.
// As that seek did, the flush writes out any output still buffered and drops
// read-ahead data, so that the next read sees the file as it is now.
// Negative on failure.
off_t stream_size(std::FILE* f) {
  if (std::fflush(f) != 0) return -1;
  struct stat st {};
  if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) return st.st_size;
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  return ftello(f);
}

int16_t write_all(uint32_t fid, const void* buffer, std::size_t length) {
  OpenFile* file = find_open_file(fid);
  if (file == nullptr) return PSY_FILE_ERR_BAD_FID;
  if (length == 0) return 0;
  if (buffer == nullptr) return ERR_INVALID_PARAMETER;
  std::FILE* f = stream_for_write(*file);
  std::size_t written = std::fwrite(buffer, 1, length, f);
  // Flushed at once so that the file survives an abrupt end of the program.
  bool flushed = std::fflush(f) == 0;
  if (written < length || !flushed) {
    psy_file_note_errno();
    return PSY_FILE_ERR_DISK_FULL;
  }
  return 0;
}

uint32_t open_file(const char* fileName, const char* accessMode, bool listed) {
  PsyFileState& st = psy_file_state();
  struct stat entry {};
  auto host = convert_path(fileName, psy_file, &entry);
  if (!host) {
    st.last_error = static_cast<int16_t>(host.error());
    return 0;
  }
  if (accessMode == nullptr) {
    st.last_error = ERR_INVALID_PARAMETER;
    return 0;
  }
  // All files of the terminal are binary.
  std::string mode(accessMode);
  if (mode.find('b') == std::string::npos) mode += 'b';

  const bool counted = listed && !st.embedded;
  if (st.open_count >= PSY_FILE_MAX_OPEN && counted) {
    report_too_many(fileName, accessMode);
    st.last_error = PSY_FILE_ERR_TOO_MANY_OPEN;
    return 0;
  }

  // Appending only to a file that is there, as it was when its kept stream
  // was closed: that stream serves again.
  const bool append_only = mode == "ab";
  const FileIdentity id = entry.st_ino != 0 && S_ISREG(entry.st_mode) ? FileIdentity::of(entry) : FileIdentity{};
  Stream stream;
  bool kept = false;
  if (append_only && st.kept.stream && st.kept.host == *host) {
    kept = id.known() && st.kept.id == id;
    if (kept) stream = std::move(st.kept.stream);
    st.kept = KeptAppend{};  // the file it wrote to is gone or changed, or the stream is taken
  }
  if (!kept) {
    // Not handed to a program this one is replaced by ("e": close on exec),
    // least of all a stream kept after its file was closed.
    stream.reset(std::fopen(host->c_str(), (mode + 'e').c_str()));
    if (!stream) {
      psy_file_note_errno();
      return 0;
    }
  }
  OpenFile file;
  if (kept) {
    file.to_end = true;
  } else if (write_only(mode)) {
    // Every write is flushed at once and nothing is read: without a buffer a
    // write is one call to the host rather than a buffer's worth and then the
    // rest. (A directory cannot be opened for writing.)
    std::setvbuf(stream.get(), nullptr, _IONBF, 0);
  } else {
    // This host lets a directory be opened for reading; the terminal does not.
    struct stat host_stat {};
    const bool known = fstat(fileno(stream.get()), &host_stat) == 0;
    if (known && S_ISDIR(host_stat.st_mode)) {
      st.last_error = PSY_FILE_ERR_ACCESS;
      return 0;
    }
    if (known) {
      // The buffer the C library would size from the same status, which it
      // would ask the file for once more at the first read or write.
      std::size_t size = BUFSIZ;
      if (host_stat.st_blksize > 0 && static_cast<std::size_t>(host_stat.st_blksize) < size)
        size = static_cast<std::size_t>(host_stat.st_blksize);
      file.buffer = std::make_unique_for_overwrite<char[]>(size);
      if (std::setvbuf(stream.get(), file.buffer.get(), _IOFBF, size) != 0) file.buffer.reset();
    }
  }
  file.stream = std::move(stream);
  if (append_only && id.known()) {
    file.append_host = std::move(host).value();
    file.append_id = id;
  }
  if (counted) {
    for (std::size_t i = 0; i < st.file_infos.size() && file.slot < 0; ++i) {
      if (!st.file_infos[i].used) file.slot = static_cast<int>(i);
    }
  }
  int slot = file.slot;
  uint32_t fid = listed ? st.files.add(std::move(file)) : st.unlisted.add(std::move(file));
  if (slot >= 0) {
    FileInfo& info = st.file_infos[slot];
    info.used = true;
    info.fid = fid;
    info.mode = mode.substr(0, kMaxModeLength);
    info.filename = std::string(fileName).substr(0, PSY_FILE_MAX_PATH);
    ++st.open_count;
  }
  return fid;
}

}  // namespace

OpenFile* find_open_file(uint32_t fid) {
  PsyFileState& st = psy_file_state();
  return fid >= kUnlistedFirstId ? st.unlisted.find(fid) : st.files.find(fid);
}

uint32_t psy_file_open_unlisted(const char* fileName, const char* accessMode) {
  return open_file(fileName, accessMode, false);
}

}  // namespace zuk::sim

using namespace zuk::sim;

uint32_t psyFileOpen(const char* fileName, const char* accessMode) { return open_file(fileName, accessMode, true); }

int16_t psyFileClose(uint32_t fid) {
  PsyFileState& st = psy_file_state();
  auto file = fid >= kUnlistedFirstId ? st.unlisted.take(fid) : st.files.take(fid);
  if (!file) return PSY_FILE_ERR_BAD_FID;
  if (file->slot >= 0) {
    st.file_infos[file->slot] = FileInfo{};
    --st.open_count;
  }
  if (!file->append_host.empty() && std::ferror(file->stream.get()) == 0) {
    // Nothing is buffered: closing would only give the descriptor back.
    st.kept = KeptAppend{std::move(file->append_host), file->append_id, std::move(file->stream)};
    return 0;
  }
  if (std::fclose(file->stream.release()) != 0) {
    psy_file_note_errno();
    return PSY_FILE_ERR_BAD_FID;
  }
  return 0;
}

int16_t psyFileRead(uint32_t fid, void* buffer, uint16_t* length) {
  if (find_open_file(fid) == nullptr) return PSY_FILE_ERR_BAD_FID;
  if (length == nullptr) return ERR_INVALID_PARAMETER;
  uint32_t count = *length;
  int16_t rc = psyFileRead32(fid, buffer, &count);
  // When nothing was read the caller's count stays as it was.
  if (rc == 0) *length = static_cast<uint16_t>(count);
  return rc;
}

int16_t psyFileRead32(uint32_t fid, void* buffer, uint32_t* length) {
  OpenFile* file = find_open_file(fid);
  if (file == nullptr) return PSY_FILE_ERR_BAD_FID;
  if (length == nullptr || (buffer == nullptr && *length != 0)) return ERR_INVALID_PARAMETER;
  std::size_t count = *length == 0 ? 0 : std::fread(buffer, 1, *length, stream_for_read(*file));
  *length = static_cast<uint32_t>(count);
  return count == 0 ? PSY_FILE_ERR_BAD_FID : 0;
}

int16_t psyFileWrite(uint32_t fid, const void* buffer, uint16_t length) {
  return write_all(fid, buffer, length);
}

int16_t psyFileWrite32(uint32_t fid, const void* buffer, uint32_t length) {
  return write_all(fid, buffer, length);
}

int32_t psyFileSeek(uint32_t fid, int32_t offset, uint16_t fromWhere) {
  OpenFile* file = find_open_file(fid);
  if (file == nullptr) return PSY_FILE_ERR_BAD_FID;
  std::FILE* f = file->stream.get();
  file->last_read = false;
  go_to_end_if_kept(*file);
  const off_t size = stream_size(f);
  if (size < 0) return PSY_FILE_ERR_BAD_FID;
  // Every failure below leaves the position at the end of the file.
  long long target;
  switch (fromWhere) {
    case PSY_FILE_SEEK_SET:
      target = offset;
      break;
    case PSY_FILE_SEEK_CUR: {
      const off_t here = ftello(f);
      if (here < 0) {
        fseeko(f, 0, SEEK_END);
        return PSY_FILE_ERR_BAD_FID;
      }
      target = static_cast<long long>(here) + offset;
      break;
    }
    case PSY_FILE_SEEK_END:
      target = static_cast<long long>(size) + offset;
      break;
    default:
      fseeko(f, 0, SEEK_END);
      return PSY_FILE_ERR_BAD_ORIGIN;
  }
  if (target < 0 || target > size || target > INT32_MAX) {
    fseeko(f, 0, SEEK_END);
    return PSY_FILE_ERR_OUT_OF_RANGE;
  }
  if (fseeko(f, static_cast<off_t>(target), SEEK_SET) != 0) {
    fseeko(f, 0, SEEK_END);
    return PSY_FILE_ERR_OUT_OF_RANGE;
  }
  return static_cast<int32_t>(target);
}

int16_t psyFileChSize(uint32_t fid, uint32_t newLength) {
  OpenFile* file = find_open_file(fid);
  if (file == nullptr) return PSY_FILE_ERR_BAD_FID;
  go_to_end_if_kept(*file);
  std::FILE* f = file->stream.get();
  int fd = fileno(f);
  off_t position = ftello(f);
  if (fd < 0 || position < 0 || std::fflush(f) != 0) return PSY_FILE_ERR_BAD_FID;
  if (ftruncate(fd, static_cast<off_t>(newLength)) != 0) {
    int error = errno;
    psy_file_note_errno();
    if (error == EBADF) return PSY_FILE_ERR_BAD_FID;
    if (error == EINVAL) return PSY_FILE_ERR_ACCESS;
    return ERR_SYS_RESOURCE_PB;
  }
  // Repositioning also drops read-ahead data that the size change made stale.
  if (position > static_cast<off_t>(newLength)) position = static_cast<off_t>(newLength);
  file->last_read = false;
  if (fseeko(f, position, SEEK_SET) != 0) return PSY_FILE_ERR_BAD_FID;
  return 0;
}
