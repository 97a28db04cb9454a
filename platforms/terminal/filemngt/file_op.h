// File wrappers: every file access of the browser goes through them. They fix
// the directory of each kind of stored data and turn the platform's file
// errors into the FILEOP_ERR_* codes (utils/common/pw_error_codes.h).
//
// Results are 0 or a negative code unless said otherwise. File and search
// identifiers are the platform's 32-bit handles (0 means none).
#pragma once

#include <cstdint>

#include "utils/common/pw_error_codes.h"

// Kinds of stored data; each has its own directory.
enum storage_type {
  ST_EMB_APP = 0,
  ST_PARSER = 1,
  ST_HTTP_CACHE = 2,
  ST_IMAGES = 3,
  ST_FONTS = 4,
  ST_LOGS = 5,
  ST_VARLIB = 6,
  ST_CFGM = 7,
  ST_TRANS = 8,
  ST_TRACELOG = 9,
  ST_MAIN = 10,
  ST_MAX = 11,  // count, not a kind
};

// Longest directory plus "/" plus name that FileOpFileName accepts.
inline constexpr int FILEOP_MAX_NAME = 80;

// The directory of each kind, indexed by storage_type.
extern const char* const comp_pathes[ST_MAX];

// Full path of `name` in the directory of `type` ("c:/cfgm/" and a "c" before
// the name for ST_CFGM), into `path` of `size` bytes. An empty name gives the
// directory alone. -34505 when the path and its NUL do not fit in `size`
// (checked first), -34504 when directory, "/" and name exceed 80 characters;
// -34500 for a kind out of range or a null argument.
int FileOpFileName(storage_type type, const char* name, char* path, int size);

// The directory of `type` alone, as FileOpFileName with an empty name.
int FileOpDirPath(storage_type type, char* path, int size);

// Modes "r", "w", "a", "r+" ...; the handle, or 0 on failure (the reason from
// FileOpFileErrnoGet).
uint32_t FileOpFileOpen(const char* fileName, const char* accessMode);
int FileOpFileCreate(const char* fileName);
int FileOpFileClose(uint32_t fid);
// -34502 when the directory exists.
int FileOpFileMkDir(const char* dirName);
// Removes the directory with everything in it.
int FileOpFileRmDir(const char* dirName);
// 1 when the entry exists, else 0.
int FileOpFileExist(const char* fileName);
// -34501 when the old file does not exist (or the new one does).
int FileOpFileRename(const char* oldName, const char* newName);
int FileOpFileRemove(const char* fileName);
// The code of the last failed platform file call.
int FileOpFileErrnoGet();
int FileOpFileWrite(uint32_t fid, const void* buffer, uint16_t length);
int FileOpFileWrite32(uint32_t fid, const void* buffer, uint32_t length);
// Read up to *length bytes and set *length to the count read.
int FileOpFileRead(uint32_t fid, void* buffer, uint16_t* length);
int FileOpFileRead32(uint32_t fid, void* buffer, uint32_t* length);
// fromWhere: 1 from the start, 2 from the current position, 3 from the end;
// any other value counts from the start. The new position, or a code.
int FileOpFileSeek(uint32_t fid, int32_t offset, uint16_t fromWhere);
int FileOpFileChSize(uint32_t fid, uint32_t newLength);
// Directory listing: the entry's name is written to fileFound (room for 260
// bytes); -34501 when there is no (further) entry.
int FileOpFileFindFirst(const char* dirName, char* fileFound, uint32_t* searchId);
int FileOpFileFindNext(char* fileFound, uint32_t searchId);
int FileOpFileFindClose(uint32_t searchId);
