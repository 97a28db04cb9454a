/*
 * Loads and saves single database files, each headed by a version and a CRC. Loading tries the
 * original and then its backup, and tells a file that was never there from one that is damaged.
 * Both ways of writing stamp the header into the caller's buffer first; they differ in whether the
 * file is written in full or only staged for a later commit.
 */
#include "varlib/var_db_file.h"

#include <cstdio>
#include <cstdlib>

#include "platforms/terminal/crypto/crypto.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/files/file_io.h"
#include "utils/files/rfile.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/var_file_format.h"
#include "varlib/varlib_errors.h"
#include "varlib/varlib_glob.h"

namespace {

using namespace varlib_file;

uint16_t body_crc(std::span<const uint8_t> file) {
  // The file must hold at least the header, which callers check first; subspan past the end is
  // undefined.
  const auto body = file.subspan(kHeaderSize);
  return CryptoCrcCalculate(body.data(), static_cast<uint32_t>(body.size()));
}

// What one take found.
enum class Take { accepted, version0, open_failed, empty, damaged };

}  // namespace

int varlib_file_path(const char* name, char (&path)[VARLIB_PATH_SIZE]) {
  return FileOpFileName(ST_VARLIB, name, path, VARLIB_PATH_SIZE);
}

int varlib_scope_file_path(uint16_t id, char letter, char (&path)[VARLIB_PATH_SIZE]) {
  // Service 26 with letter 'c' gives "xc000001a": nine characters and a NUL, well within the 16
  // bytes.
  char name[16];
  std::snprintf(name, sizeof name, "x%c%07x", letter, static_cast<unsigned>(id));
  return varlib_file_path(name, path);
}

zuk::Result<varlib_loaded_file> varlib_load_file(const char* path) {
  // Stays 0 for a take whose file opened, so the check after the loop sees only real open
  // failures.
  int open_error[2] = {0, 0};
  bool damaged = false;
  for (int take = 1; take <= 2; ++take) {
    TRACE(VARLIB, "Open file: %s, take %d", path, take);
    const uint32_t fid = take == 1 ? rfile_open_read(path) : rfile_try_backup(path);
    if (fid == 0) {
      open_error[take - 1] = FileOpFileErrnoGet();
      if (take == 1) TRACE(VARLIB, "Can't open orig file");
      continue;
    }
    void* raw = nullptr;
    uint32_t size = 0;
    const int rc = file_read_fd(fid, &raw, &size);
    FileOpFileClose(fid);
    // A read failure ends the load at once, without trying the backup.
    if (rc < 0) {
      TRACE(VARLIB, "File read error: %d", rc);
      return zuk::Error{rc};
    }
    varlib_loaded_file file;
    file.bytes.assign(static_cast<const uint8_t*>(raw), static_cast<const uint8_t*>(raw) + size);
    std::free(raw);
    // An empty file is what a cut leaves between creating a file and writing
    // it: the backup, when there is one, holds the last whole version.
    if (size == 0) continue;
    if (size < kHeaderSize) {
      TRACE(VARLIB, "Wrong CRC");
      damaged = true;
      continue;
    }
    uint16_t version = zuk::le::read16(file.bytes, kVersionOffset);
    // Version 0 means no variables, decided before the CRC is compared and without a look at the
    // backup.
    if (version == 0) {
      TRACE(VARLIB, "file version 0x00");
      return varlib_loaded_file{};
    }
    // A higher version is treated as the current layout, so callers need not know later numbers.
    if (version > kVersionWritten) version = kVersionWritten;
    if (body_crc(file.bytes) != zuk::le::read16(file.bytes, kCrcOffset)) {
      TRACE(VARLIB, "Wrong CRC");
      damaged = true;
      continue;
    }
    TRACE(VARLIB, "CRC OK");
    file.version = version;
    return file;
  }

  // An empty original with no backup counts as absent: the errors are 0 and "path not found", and
  // nothing was damaged. A bad CRC in either copy rules this out.
  const bool absent = [&] {
    for (int err : open_error)
      if (err != 0 && err != FILEOP_ERR_PATH_NOT_FOUND) return false;
    return !damaged;
  }();
  if (absent) {
    TRACE(VARLIB, "No one orig or backup files");
    return varlib_loaded_file{};
  }
  if (open_error[1] != 0 && open_error[1] != FILEOP_ERR_PATH_NOT_FOUND) TRACE(VARLIB, "Can't oper backup file");
  if (varlib_glob.upgrade_flag) {
    rfile_remove(path);
    return varlib_loaded_file{};
  }
  return zuk::Error{VARLIB_ERR_FILE_READ};
}

namespace {

bool stamp(std::span<uint8_t> buf) {
  if (buf.size() < kHeaderSize) return false;
  // The order of the two writes does not matter, as the CRC covers only the bytes after the
  // header.
  zuk::le::write16(buf, kVersionOffset, kVersionWritten);
  zuk::le::write16(buf, kCrcOffset, body_crc(buf));
  return true;
}

}  // namespace

int varlib_save_file(const char* path, std::span<uint8_t> buf) {
  if (!stamp(buf)) return VARLIB_ERR_FILE_WRITE;
  if (rfile_write(path, buf.data(), static_cast<int>(buf.size())) < 0) return VARLIB_ERR_FILE_WRITE;
  return 0;
}

int varlib_stage_file(const char* path, std::span<uint8_t> buf) {
  if (!stamp(buf)) return VARLIB_ERR_FILE_WRITE;
  const uint32_t fid = rfile_open_write(path);
  if (fid == 0) return VARLIB_ERR_FILE_WRITE;
  const int written = FileOpFileWrite32(fid, buf.data(), static_cast<uint32_t>(buf.size()));
  // Closed even after a failed write, to release the handle; a failed close also makes the staging
  // fail.
  const int closed = FileOpFileClose(fid);
  return written < 0 || closed < 0 ? VARLIB_ERR_FILE_WRITE : 0;
}
