// Reading whole files and blocks.
#include <cstdlib>
#include <cstring>

#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/error_codes.h"
#include "utils/files/file_io.h"

namespace {

// The size of an open file; the position is left at the start.
int size_of(uint32_t fid, uint32_t* size) {
  // Mode 3 counts from the end and mode 1 from the start, so seeking 0 bytes from the end answers
  // the size.
  const int end = FileOpFileSeek(fid, 0, 3);
  if (end < 0) return end;
  const int start = FileOpFileSeek(fid, 0, 1);
  if (start < 0) return start;
  *size = static_cast<uint32_t>(end);
  return 0;
}

// Reads exactly `size` bytes at the current position; -34503 when the file
// ends first.
int read_exactly(uint32_t fid, void* buffer, uint32_t size) {
  // The wrapper may deliver less than asked, so the loop goes on from what has arrived: of 1000
  // bytes, a first read of 600 leaves 400 to ask for at out + 600.
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < size) {
    // `count` goes in as the bytes wanted and comes back as the bytes read.
    uint32_t count = size - done;
    const int rc = FileOpFileRead32(fid, out + done, &count);
    // A read error and a read of no bytes both end as the end-of-file code; the wrapper's own code
    // is dropped.
    if (rc < 0 || count == 0) return FILEOP_ERR_EOF;
    done += count;
  }
  return 0;
}

}  // namespace

// A failed open answers the wrapper's last error; after that the handle is closed whatever the
// read gave.
int file_read(const char* fileName, void** buffer, uint32_t* size) {
  const uint32_t fid = FileOpFileOpen(fileName, "r");
  if (fid == 0) return FileOpFileErrnoGet();
  const int rc = file_read_fd(fid, buffer, size);
  FileOpFileClose(fid);
  return rc;
}

// On success the caller owns *buffer and releases it with free. The handle stays open and belongs
// to the caller.
int file_read_fd(uint32_t fid, void** buffer, uint32_t* size) {
  if (buffer == nullptr || size == nullptr) return FILEOP_ERR_FAILED;
  *buffer = nullptr;
  *size = 0;
  uint32_t length = 0;
  if (const int rc = size_of(fid, &length); rc < 0) return rc;
  // An empty file is a success with a null buffer, so callers must look at the size before using
  // the data.
  if (length == 0) return 0;
  // The extra zeroed byte ends the content, so text can be used as a C string; *size does not
  // count it. Widening before the addition keeps the + 1 from wrapping.
  void* data = std::calloc(static_cast<std::size_t>(length) + 1, 1);
  if (data == nullptr) return COMMON_ERR_MEMORY;
  if (const int rc = read_exactly(fid, data, length); rc < 0) {
    std::free(data);
    return rc;
  }
  *buffer = data;
  *size = length;
  return 0;
}

int file_read_buff(uint32_t fid, void* buffer, uint32_t b_size, uint32_t* size) {
  if (size == nullptr) return FILEOP_ERR_FAILED;
  uint32_t length = 0;
  if (const int rc = size_of(fid, &length); rc < 0) return rc;
  // A file larger than the buffer is refused before anything is read into it, and *size is left
  // unset.
  if (length > b_size) return -1;
  if (const int rc = read_exactly(fid, buffer, length); rc < 0) return rc;
  *size = length;
  return 0;
}

// The offset counts from the start of the file, so the result does not depend on where earlier
// reads left the position.
int read_block(uint32_t fid, void* buffer, uint32_t size, int32_t offset) {
  if (const int rc = FileOpFileSeek(fid, offset, 1); rc < 0) return rc;
  return read_exactly(fid, buffer, size);
}

int file_read_block(uint32_t fid, void** buffer, uint32_t size, int32_t offset) {
  if (buffer == nullptr) return FILEOP_ERR_FAILED;
  *buffer = nullptr;
  // malloc may answer null for 0 bytes; asking for 1 keeps null meaning out of memory alone.
  void* data = std::malloc(size == 0 ? 1 : size);
  if (data == nullptr) return COMMON_ERR_MEMORY;
  if (const int rc = read_block(fid, data, size, offset); rc < 0) {
    std::free(data);
    return rc;
  }
  *buffer = data;
  return 0;
}

// 0 stands for an empty file as well as for one that cannot be opened or measured.
uint32_t file_get_size(const char* filename) {
  const uint32_t fid = FileOpFileOpen(filename, "r");
  if (fid == 0) return 0;
  const int end = FileOpFileSeek(fid, 0, 3);
  FileOpFileClose(fid);
  return end < 0 ? 0 : static_cast<uint32_t>(end);
}

const char* file_get_name(const char* filename) {
  if (filename == nullptr) return nullptr;
  const char* slash = std::strrchr(filename, '/');
  // "/a/b.txt" gives "b.txt" and "a/" gives an empty string, but a name without a slash gives
  // null. The result points into `filename` and lives only as long as it.
  return slash == nullptr ? nullptr : slash + 1;
}
