// Whole-file and block helpers over the platform layer's file wrappers
// (platforms/terminal/filemngt/file_op.h): reading into new buffers, block
// reads, writing and in-place updating, copying, cutting the head off a file
// and emptying directories.
//
// Results are 0 or a negative code unless said otherwise: the wrappers' codes
// pass through as they come (-34500 failure, -34501 not found, -34502 exists,
// -34503 short read), -33008 when memory fails. Buffers handed out are
// allocated with malloc and freed by the caller with free(); a failing read
// leaves none allocated.
#pragma once

#include <cstdint>

#include "utils/common/list.h"

// Opens the file for reading, reads it whole into a new buffer (see
// file_read_fd) and closes it. An open failure gives the wrappers' reason.
int file_read(const char* fileName, void** buffer, uint32_t* size);

// Reads a whole open file from its start into a new zero-filled buffer one
// byte longer than the file, so that a text file ends in a NUL. An empty file
// gives size 0 and no buffer.
int file_read_fd(uint32_t fid, void** buffer, uint32_t* size);

// Reads a whole open file from its start into the caller's buffer of b_size
// bytes; -1 when the file is larger.
int file_read_buff(uint32_t fid, void* buffer, uint32_t b_size, uint32_t* size);

// Reads `size` bytes at `offset` from the start; a short read gives -34503.
int read_block(uint32_t fid, void* buffer, uint32_t size, int32_t offset);

// As read_block, into a new buffer.
int file_read_block(uint32_t fid, void** buffer, uint32_t size, int32_t offset);

// Creates or truncates the file and writes all the data.
int file_write(const char* filename, const void* data, uint32_t size);

// Writes `data` at `offset`, then, when `head` and h_size are given, `head`
// at the start. A missing file is created only when `offset` is 0; otherwise
// the not-found error is returned.
int file_update(const char* filename, const void* data, uint32_t size, int offset, const void* head,
                int h_size);

// Copies a whole file; -34500 when either file cannot be opened. A failed
// copy leaves no destination behind.
int file_copy(const char* dst_name, const char* src_name);

// Copies the whole source, from its start, to the destination's position.
int file_copy_id(uint32_t dst_id, uint32_t src_id);

// The file's size; 0 when it cannot be opened.
uint32_t file_get_size(const char* filename);

// The part after the last "/" (a pointer into `filename`); nullptr when the
// path has no "/".
const char* file_get_name(const char* filename);

// Removes the first `offset` bytes of an open file.
int file_cut_begin(uint32_t fid, int32_t offset);

// One name of file_erase_dir's exclusion list.
struct file_filter {
  list_head list;
  const char* name;
};

// Removes every entry of the directory except "." and ".." and the names of
// `excl_list` (file_filter items, compared without regard to case; may be
// null), then the directory itself when nothing was excluded. The first
// entry that cannot be removed stops the work and its error is returned.
int file_erase_dir(const char* path, list_head* excl_list);

// Creates the directory; an existing one or no name is no error.
int path_init(const char* dir);
