// Terminal file interface (psyFile*) over a directory tree of the host.
//
// The terminal's drive "c:" is the simulation's root, the working directory
// at the first named call. Every name is checked and resolved under that root
// before the host sees it; nothing outside the root is ever touched. File and
// search identifiers are small integers of a handle table, never host
// pointers, so they fit the interface's 32-bit fields on any host.
#pragma once

#include <cstdint>

// ERR_SYS_RESOURCE_PB: out of memory or another host error;
// ERR_INVALID_PARAMETER: a null argument.
#include "platforms/simulator/simulation/api/platform_errors.h"

// Platform file codes.
inline constexpr int16_t PSY_FILE_ERR_BAD_ORIGIN = -4196;      // seek origin not 0, 1 or 2
inline constexpr int16_t PSY_FILE_ERR_ACCESS = -4197;          // access denied, bad size change
inline constexpr int16_t PSY_FILE_ERR_BAD_FID = -4198;         // bad id, nothing read, write/close failed
inline constexpr int16_t PSY_FILE_ERR_BAD_NAME = -4201;        // empty, too long, "." or ".."
inline constexpr int16_t PSY_FILE_ERR_NOT_FOUND = -4202;       // absent, outside the root, host failure
inline constexpr int16_t PSY_FILE_ERR_OUT_OF_RANGE = -4210;    // seek target outside the file
inline constexpr int16_t PSY_FILE_ERR_TOO_DEEP = -4214;        // more directory levels than allowed
inline constexpr int16_t PSY_FILE_ERR_EXISTS = -4216;          // entry already exists
inline constexpr int16_t PSY_FILE_ERR_NO_MORE_ENTRIES = -4220; // listing finished
inline constexpr int16_t PSY_FILE_ERR_TOO_MANY_OPEN = -4224;   // open-file limit reached
inline constexpr int16_t PSY_FILE_ERR_DISK_FULL = -4229;       // no space, short write

// Limits of the terminal's file system.
inline constexpr unsigned PSY_FILE_MAX_OPEN = 10;        // files open at once
inline constexpr unsigned PSY_FILE_MAX_NAME = 12;        // last path component (8.3 form)
inline constexpr unsigned PSY_FILE_MAX_DEPTH = 5;        // directory levels below "c:/"
inline constexpr unsigned PSY_FILE_MAX_PATH = 259;       // names written back to the caller

// Kind of a name to convert.
enum psy_filetype { psy_file = 0, psy_dir = 1, psy_dir_create = 2 };

// Seek origins.
inline constexpr uint16_t PSY_FILE_SEEK_SET = 0;
inline constexpr uint16_t PSY_FILE_SEEK_CUR = 1;
inline constexpr uint16_t PSY_FILE_SEEK_END = 2;

// Options of psyFileRmDir.
inline constexpr uint32_t PSY_FILE_RMDIR_RECURSIVE = 1;

// Status record; its layout is seen by the platform layer.
struct psyFileStat_t {
  uint32_t stMode;        // 1 directory, 0 otherwise
  uint32_t stSize;        // bytes
  uint32_t stMtime;       // seconds since the epoch
  int32_t stBlkSize;      // always 0 here
  int32_t stBlocks;       // always 0 here
  uint32_t accessRights;  // always 0 here
  char password[11];      // always zero here
};
static_assert(sizeof(psyFileStat_t) == 36);

int16_t psyFileCreate(const char* fileName);
// Returns the file id, or 0 on failure (psyFileErrnoGet tells why).
uint32_t psyFileOpen(const char* fileName, const char* accessMode);

namespace zuk::sim {
// The simulator's own: opens a file as psyFileOpen does, but outside the ten
// open files and their report, under an identifier that psyFileOpen never
// gives out, so that an identifier kept across a reset of the file system
// names no other file. For the trace's file, open for a whole run.
uint32_t psy_file_open_unlisted(const char* fileName, const char* accessMode);
}  // namespace zuk::sim
int16_t psyFileClose(uint32_t fid);
int16_t psyFileRead(uint32_t fid, void* buffer, uint16_t* length);
int16_t psyFileRead32(uint32_t fid, void* buffer, uint32_t* length);
int16_t psyFileWrite(uint32_t fid, const void* buffer, uint16_t length);
int16_t psyFileWrite32(uint32_t fid, const void* buffer, uint32_t length);
// Returns the new position or a negative code.
int32_t psyFileSeek(uint32_t fid, int32_t offset, uint16_t fromWhere);
int16_t psyFileRemove(const char* fileName);
int16_t psyFileRename(const char* oldName, const char* newName);
int16_t psyFileMkDir(const char* dirName);
int16_t psyFileRmDir(const char* dirName, uint32_t options);
int16_t psyFileChDir(const char* dirName);
// Writes "c:/" and the current directory below the root (at most
// PSY_FILE_MAX_PATH characters and a NUL).
int16_t psyFileGetCurDir(char* dirname);
// Entry names are written with at most PSY_FILE_MAX_PATH characters and a NUL.
int16_t psyFileFindFirst(const char* dirName, char* fileFound, uint32_t* searchId);
int16_t psyFileFindNext(char* fileFound, uint32_t searchId);
int16_t psyFileFindClose(uint32_t searchId);
int16_t psyFileStat(const char* fileName, psyFileStat_t* statBuf);
int16_t psyFileChSize(uint32_t fid, uint32_t newLength);
int16_t psyFileErrnoGet();
