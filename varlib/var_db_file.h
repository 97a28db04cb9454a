// Reading and writing one database file: version, CRC and the fall-back to
// the backup copy.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "utils/common/result.h"

// A file's bytes as accepted; empty bytes mean no variables.
struct varlib_loaded_file {
  std::vector<uint8_t> bytes;
  uint16_t version = 0;
};

// Reads the file, falling back to its backup copy when it is damaged. An
// absent file (and backup) gives no bytes. -33101 when neither copy can be
// read (while the store's upgrade flag is set, the file is removed and
// counts as absent instead); a read failure's own code.
zuk::Result<varlib_loaded_file> varlib_load_file(const char* path);

// Stamps the version and the CRC into `buf` (at least the header) and writes
// it as a reliable file; -33102 on failure.
int varlib_save_file(const char* path, std::span<uint8_t> buf);

// As varlib_save_file, but into the file's scratch copy only; the copy is
// put in place later by rfile_commit_write.
int varlib_stage_file(const char* path, std::span<uint8_t> buf);

// Full path of a file of the store's directory (81 bytes with its NUL).
inline constexpr int VARLIB_PATH_SIZE = 81;
int varlib_file_path(const char* name, char (&path)[VARLIB_PATH_SIZE]);

// Full path of the scope file of service `id` for the class letter (or the
// letter of the scope's pending-save marker, or of its card-data scrub's).
inline constexpr char VARLIB_PENDING_SAVE_LETTER = 'c';
inline constexpr char VARLIB_SCRUB_LETTER = 's';
int varlib_scope_file_path(uint16_t id, char letter, char (&path)[VARLIB_PATH_SIZE]);
