/*
 * Counts, loads and searches records of one fixed size, working out a record's place as index
 * times size. The functions taking a name open it through rfile_open_read, which can restore a
 * missing file from its backup, and close the handle themselves; those taking a handle leave it
 * open. The binary search reads single records from a sorted file, while the serial search loads
 * the file into memory and needs no order. Wrapper errors are folded into the small result codes
 * below, and a hit overwrites the caller's key with the full record.
 */
#include "utils/files/record_file.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/c_free.h"
#include "utils/common/error_codes.h"
#include "utils/files/file_io.h"
#include "utils/files/rfile.h"

namespace {

constexpr int kFound = 0;
constexpr int kNotFound = 1;
constexpr int kNoMemory = -1;
constexpr int kMissing = -2;
constexpr int kBroken = -3;

// `key_record` must have room for a whole record, not just for the key fields. Without a hit it is
// left untouched.
int found(void* key_record, const void* record, uint32_t record_size, uint16_t* index, uint32_t at) {
  std::memcpy(key_record, record, record_size);
  if (index != nullptr) *index = static_cast<uint16_t>(at);
  return kFound;
}

// Opens a record file for a search: the handle, or 0 with *rc set. Record
// files are replaced whole, so a file lost to a power cut comes back from
// its backup.
uint32_t open_for_search(const char* filename, int* rc) {
  const uint32_t fid = rfile_open_read(filename);
  // The wrapper's error separates a file that is not there (-2) from one that cannot be opened
  // (-3).
  if (fid == 0) *rc = FileOpFileErrnoGet() == FILEOP_ERR_PATH_NOT_FOUND ? kMissing : kBroken;
  return fid;
}

}  // namespace

int file_get_records_count_fd(uint32_t fid, uint32_t record_size, uint32_t* count) {
  if (record_size == 0 || count == nullptr) return kBroken;
  const int end = FileOpFileSeek(fid, 0, 3);
  if (end < 0) return kBroken;
  if (FileOpFileSeek(fid, 0, 1) < 0) return kBroken;
  // With records of 20 bytes, a file of 100 holds 5 and one of 110 is refused. An empty file
  // passes with a count of 0.
  if (static_cast<uint32_t>(end) % record_size != 0) return kBroken;
  *count = static_cast<uint32_t>(end) / record_size;
  return 0;
}

// Checks both ends first, so a key outside the file's range costs at most two reads, then halves
// the gap between them. The file must be sorted by the same `cmp`; among equal records, whichever
// is met first is returned.
int file_record_bin_search_fd(uint32_t fid, void* key_record, uint32_t record_size, uint16_t* index,
                              void* user_data, record_cmp_func cmp) {
  if (key_record == nullptr || cmp == nullptr) return kBroken;
  uint32_t count = 0;
  if (file_get_records_count_fd(fid, record_size, &count) < 0) return kBroken;
  if (count == 0) return kNotFound;
  // One buffer serves every comparison, so it holds only the record read last, which is the one
  // found() copies.
  std::unique_ptr<void, zuk::CFree> record(std::malloc(record_size));
  if (!record) return kNoMemory;
  // Compares the key with record `at`; false when it cannot be read.
  int order = 0;
  // The answer tells whether the read worked; the comparison itself is left in `order`, which is
  // valid only after true.
  auto compare = [&](uint32_t at) {
    if (read_block(fid, record.get(), record_size, static_cast<int32_t>(at * record_size)) < 0) return false;
    order = cmp(key_record, record.get(), user_data);
    return true;
  };

  if (!compare(0)) return kBroken;
  if (order == 0) return found(key_record, record.get(), record_size, index, 0);
  if (order < 0) return kNotFound;
  const uint32_t last = count - 1;
  if (!compare(last)) return kBroken;
  if (order == 0) return found(key_record, record.get(), record_size, index, last);
  if (order > 0) return kNotFound;
  // Both ends are known not to match.
  uint32_t low = 0;
  uint32_t high = last;
  // The key sorts after record `low` and before record `high`, so neighbours leave nothing between
  // them. With 10 records and the key at index 6, low 0 and high 9 give mid 4, then low 4 gives
  // mid 6, the hit.
  while (high - low >= 2) {
    const uint32_t mid = (low + high) / 2;
    if (!compare(mid)) return kBroken;
    if (order == 0) return found(key_record, record.get(), record_size, index, mid);
    if (order > 0) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return kNotFound;
}

int file_record_bin_search(const char* filename, void* key_record, uint32_t record_size, uint16_t* index,
                           void* user_data, record_cmp_func cmp) {
  int rc = 0;
  const uint32_t fid = open_for_search(filename, &rc);
  if (fid == 0) return rc;
  rc = file_record_bin_search_fd(fid, key_record, record_size, index, user_data, cmp);
  FileOpFileClose(fid);
  return rc;
}

int file_records_read(const char* filename, uint32_t record_size, std::vector<uint8_t>& out) {
  // Cleared before any check, so a failure does not leave the records of an earlier call.
  out.clear();
  if (record_size == 0) return kBroken;
  int rc = 0;
  const uint32_t fid = open_for_search(filename, &rc);
  if (fid == 0) return rc;
  uint32_t count = 0;
  // The size is checked before loading, so a file with a partial record is refused without reading
  // its content.
  rc = file_get_records_count_fd(fid, record_size, &count);
  void* data = nullptr;
  uint32_t size = 0;
  if (rc == 0) rc = file_read_fd(fid, &data, &size);
  FileOpFileClose(fid);
  // Takes ownership before the returns below, so the buffer is released on each of them; it is
  // null after a failure or for an empty file.
  std::unique_ptr<void, zuk::CFree> owned(data);
  if (rc == COMMON_ERR_MEMORY) return kNoMemory;
  if (rc < 0) return kBroken;
  if (size == 0) return kMissing;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // The vector reports lack of memory by throwing, which becomes a result code here.
  try {
    out.assign(bytes, bytes + static_cast<std::size_t>(count) * record_size);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  return 0;
}

int record_memory_serial_search(std::span<const uint8_t> records, void* key_record, uint32_t record_size,
                                uint16_t* index, void* user_data, record_cmp_func cmp) {
  if (key_record == nullptr || cmp == nullptr || record_size == 0) return kBroken;
  // The division drops a partial record at the end: 50 bytes with records of 20 are searched as 2.
  // file_records_read has already refused such a file.
  const std::size_t count = records.size() / record_size;
  for (std::size_t at = 0; at < count; ++at) {
    const uint8_t* record = records.data() + at * record_size;
    // Only equality counts here, so `cmp` need not give a meaningful order.
    if (cmp(key_record, record, user_data) == 0)
      return found(key_record, record, record_size, index, static_cast<uint32_t>(at));
  }
  return kNotFound;
}

int file_record_memory_serial_search(const char* filename, void* key_record, uint32_t record_size,
                                     uint16_t* index, void* user_data, record_cmp_func cmp) {
  // Checked before the file is touched, so a bad call neither reads nor restores it.
  if (key_record == nullptr || cmp == nullptr || record_size == 0) return kBroken;
  std::vector<uint8_t> records;
  if (const int rc = file_records_read(filename, record_size, records); rc != 0) return rc;
  return record_memory_serial_search(records, key_record, record_size, index, user_data, cmp);
}
