// Writing, updating, copying and cutting files.
#include <algorithm>
#include <memory>

#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/error_codes.h"
#include "utils/files/file_io.h"

namespace {

constexpr uint32_t kMaxPiece = 0x7FFFFFFF;
constexpr uint32_t kCopyBlock = 16536;
constexpr uint32_t kCutBlock = 512;

int write_all(uint32_t fid, const void* data, uint32_t size) {
  const auto* in = static_cast<const uint8_t*>(data);
  // Sizes above kMaxPiece go out in several writes: 0x80000000 bytes become 0x7FFFFFFF and then 1.
  // Size 0 writes nothing, so `data` may then be null.
  while (size > 0) {
    const uint32_t piece = std::min(size, kMaxPiece);
    if (const int rc = FileOpFileWrite32(fid, in, piece); rc < 0) return rc;
    in += piece;
    size -= piece;
  }
  return 0;
}

// The first failure of the work, or of closing the file after it.
int close_keeping_first(uint32_t fid, int rc) {
  // The close comes first, so the handle is given back even after a failed write; a failing close
  // turns a good write into a failure.
  const int closed = FileOpFileClose(fid);
  return rc < 0 ? rc : closed;
}

}  // namespace

// Null data with size 0 is allowed and leaves an empty file; rfile_update uses this to start a
// fresh scratch copy.
int file_write(const char* filename, const void* data, uint32_t size) {
  if (data == nullptr && size != 0) return FILEOP_ERR_FAILED;
  const uint32_t fid = FileOpFileOpen(filename, "w");
  if (fid == 0) return FileOpFileErrnoGet();
  return close_keeping_first(fid, write_all(fid, data, size));
}

int file_update(const char* filename, const void* data, uint32_t size, int offset, const void* head,
                int h_size) {
  if (data == nullptr && size != 0) return FILEOP_ERR_FAILED;
  // "r+" keeps the present content, which "w" would empty.
  uint32_t fid = FileOpFileOpen(filename, "r+");
  if (fid == 0) {
    const int why = FileOpFileErrnoGet();
    // Only a missing file is created, and only for a write at offset 0; a later offset would have
    // nothing before it.
    if (why != FILEOP_ERR_PATH_NOT_FOUND || offset != 0) return why;
    fid = FileOpFileOpen(filename, "w");
    if (fid == 0) return FileOpFileErrnoGet();
  }
  int rc = FileOpFileSeek(fid, offset, 1);
  if (rc >= 0) rc = write_all(fid, data, size);
  // The head goes to the start of the file after the data is written, so a failed data write
  // leaves the old head. Where the two ranges overlap, the head wins.
  if (rc >= 0 && head != nullptr && h_size > 0) {
    rc = FileOpFileSeek(fid, 0, 1);
    if (rc >= 0) rc = write_all(fid, head, static_cast<uint32_t>(h_size));
  }
  return close_keeping_first(fid, rc < 0 ? rc : 0);
}

// Copies the whole source to the current position of the destination. Both handles stay open for
// the caller to close.
int file_copy_id(uint32_t dst_id, uint32_t src_id) {
  const int end = FileOpFileSeek(src_id, 0, 3);
  if (end < 0) return end;
  if (const int rc = FileOpFileSeek(src_id, 0, 1); rc < 0) return rc;
  auto block = std::make_unique_for_overwrite<uint8_t[]>(kCopyBlock);
  uint32_t left = static_cast<uint32_t>(end);
  while (left > 0) {
    const uint32_t want = std::min(left, kCopyBlock);
    // `end - left` is the number of bytes already copied. For 40000 bytes the offsets are 0, 16536
    // and 33072, and the last block is 6928 bytes. A source that shrinks meanwhile ends the copy
    // with the end-of-file code.
    if (const int rc = read_block(src_id, block.get(), want, end - static_cast<int32_t>(left)); rc < 0)
      return rc;
    if (const int rc = write_all(dst_id, block.get(), want); rc < 0) return rc;
    left -= want;
  }
  return 0;
}

int file_copy(const char* dst_name, const char* src_name) {
  // The source is opened first, so a missing one does not empty an existing destination.
  const uint32_t src = FileOpFileOpen(src_name, "r");
  if (src == 0) return FILEOP_ERR_FAILED;
  const uint32_t dst = FileOpFileOpen(dst_name, "w");
  if (dst == 0) {
    FileOpFileClose(src);
    return FILEOP_ERR_FAILED;
  }
  int rc = file_copy_id(dst, src);
  FileOpFileClose(src);
  rc = close_keeping_first(dst, rc);
  // A partial copy is removed after its handle is closed, so a failure leaves no cut file under
  // the destination name.
  if (rc < 0) FileOpFileRemove(dst_name);
  return rc;
}

// Drops the first `offset` bytes by moving the rest down in place. With 1300 bytes and offset 300,
// it moves 512 bytes from 300 to 0, then 488 from 812 to 512, and cuts the file to 1000. The
// handle must allow both reading and writing.
int file_cut_begin(uint32_t fid, int32_t offset) {
  uint8_t block[kCutBlock];
  int32_t read_pos = offset;
  int32_t write_pos = 0;
  for (;;) {
    if (const int rc = FileOpFileSeek(fid, read_pos, 1); rc < 0) return rc;
    uint32_t count = kCutBlock;
    // The platform answers a read at the end with an error and no bytes.
    if (FileOpFileRead32(fid, block, &count) < 0 || count == 0) break;
    // Reading and writing share one position, so each needs its own seek. With an offset of 0 or
    // more, the write position never passes the read position, and no unread byte is overwritten.
    if (const int rc = FileOpFileSeek(fid, write_pos, 1); rc < 0) return rc;
    if (const int rc = write_all(fid, block, count); rc < 0) return rc;
    read_pos += static_cast<int32_t>(count);
    write_pos += static_cast<int32_t>(count);
    if (count < kCutBlock) break;
  }
  // The tail still holds old copies of moved bytes until this cut.
  return FileOpFileChSize(fid, static_cast<uint32_t>(write_pos));
}
