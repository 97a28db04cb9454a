// Files of equal-sized records without a header: counting records and
// searching them by key.
//
// Searches answer 0 when found (the record is copied over `key_record`, and
// its index stored when `index` is given), 1 when not found, -1 when memory
// fails, -2 when the file is missing (or, for the serial search, empty), -3
// on a read failure or a size that is not a whole number of records.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// 0 when key and record are equal, negative when the key sorts before the
// record, positive after.
using record_cmp_func = int (*)(const void* key, const void* record, void* user_data);

// Number of records of an open file; -3 when the size is not a whole number
// of records (or the record size is 0) or a seek fails. The position is left
// at the start.
int file_get_records_count_fd(uint32_t fid, uint32_t record_size, uint32_t* count);

// Binary search over a file sorted by cmp.
int file_record_bin_search(const char* filename, void* key_record, uint32_t record_size, uint16_t* index,
                           void* user_data, record_cmp_func cmp);
int file_record_bin_search_fd(uint32_t fid, void* key_record, uint32_t record_size, uint16_t* index,
                              void* user_data, record_cmp_func cmp);

// Reads the whole file and compares the records in order; the first equal
// one wins.
int file_record_memory_serial_search(const char* filename, void* key_record, uint32_t record_size,
                                     uint16_t* index, void* user_data, record_cmp_func cmp);

// The whole file's records, for searching them many times: 0, -1, -2 (also
// when empty), -3, as the serial search.
int file_records_read(const char* filename, uint32_t record_size, std::vector<uint8_t>& out);

// The serial search over records read already: 0 or 1 (-3 for no key,
// comparison or record size).
int record_memory_serial_search(std::span<const uint8_t> records, void* key_record, uint32_t record_size,
                                uint16_t* index, void* user_data, record_cmp_func cmp);
