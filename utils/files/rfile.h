// Reliable files: files that survive a power loss at any moment of their
// writing. Beside the file F stand its backup "Fbak", which holds the
// previous version, and, only while a new version is being prepared, the
// scratch copy "Ftmp".
//
// A new version is always written whole to the scratch copy first and then
// put in place by renames (F becomes Fbak, Ftmp becomes F), so at any moment
// F is either a complete version or missing, and when F is missing its
// backup is complete. Readers restore a missing F from its backup. A power
// cut therefore leaves the old or the new content readable, never a
// half-written one.
//
// Paths are full paths (FileOpFileName); handles are the file wrappers'
// (0 meaning none). Results are 0 or a negative code of the wrappers.
#pragma once

#include <cstdint>

// Opens the file for reading; when it is missing, first restores it from its
// backup. The handle, or 0 (the reason from FileOpFileErrnoGet).
uint32_t rfile_open_read(const char* filename);

// Whether the file or its backup is there: false for a file never written
// (or removed with rfile_remove).
bool rfile_exists(const char* filename);

// For a caller that found the file's content bad: removes the file, puts
// the backup in its place and opens it for reading. 0 when there is no
// backup (the file is then left as it is).
uint32_t rfile_try_backup(const char* filename);

// Starts a streamed write: the handle of the scratch copy, opened empty ("w")
// for writing, or 0. Close it, then call rfile_commit_write.
uint32_t rfile_open_write(const char* filename);

// Puts the streamed content in place; the replaced version becomes the
// backup.
int rfile_commit_write(const char* filename);

// file_update (utils/files/file_io.h) on a copy of the file, which then
// takes the file's place; the replaced version becomes the backup.
int rfile_update(const char* filename, const void* data, uint16_t size, int offset, const void* head,
                 int h_size);

// Replaces the file's content; the replaced version becomes the backup. A
// file that did not exist is written without a backup.
int rfile_write(const char* filename, const void* data, int size);

// Renames the backup, then the file; the result is the file rename's. When
// it fails the backup stays under the new name.
int rfile_rename(const char* old_fn, const char* new_fn);

// Removes the file's scratch copy, which a write cut before its end
// leaves; 0 when there is none.
int rfile_drop_scratch(const char* filename);

// Removes the file, its backup and any scratch copy; 0 when none is left.
int rfile_remove(const char* filename);
