// The record files: the list rebuilt from the directory, services added and
// dropped, records appended and files rotated.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>

#include "browser/trans/trans_errors.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
#include "browser/trans/trans_tokens.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/byte_order.h"
#include "utils/files/file_io.h"
#include "utils/files/rfile.h"
#include "utils/tracelog/tracelog.h"

namespace {

constexpr std::size_t kIdSize = TRANS_SERVICE_ID_SIZE;
// Room of a directory entry's name (file_op.h).
constexpr std::size_t kFoundRoom = 261;
constexpr int kMaxRotated = 0xFF;

bool is_id(std::string_view name) {
  return name.size() >= kIdSize && transrec_is_service_id(name.substr(0, kIdSize));
}

bool is_upper_hex(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0 || (c >= 'A' && c <= 'F');
}

}  // namespace

bool transrec_is_service_id(std::string_view id) {
  return id.size() == kIdSize &&
         std::all_of(id.begin(), id.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

std::vector<std::string> transrec_directory_names() {
  std::vector<std::string> names;
  char dir[FILEOP_MAX_NAME + 1];
  if (FileOpDirPath(ST_TRANS, dir, sizeof dir) < 0) return names;
  char found[kFoundRoom] = {};
  uint32_t search = 0;
  if (FileOpFileFindFirst(dir, found, &search) < 0) return names;
  do {
    found[kFoundRoom - 1] = '\0';
    names.emplace_back(found);
  } while (FileOpFileFindNext(found, search) >= 0);
  FileOpFileFindClose(search);
  return names;
}

namespace {

trans_rec& add_entry(const std::string& id) {
  if (trans_rec* known = transrec_find(id.c_str()); known != nullptr) return *known;
  trans_glob().services.push_back({id, 0});
  return trans_glob().services.back();
}

// Writes `bytes` at `offset` of the open file; each write of the wrappers
// reaches the disk before it returns.
int put_at_rec(uint32_t fid, uint32_t offset, std::span<const uint8_t> bytes) {
  if (FileOpFileSeek(fid, static_cast<int32_t>(offset), 1) < 0) return TRANS_ERR_UPDATE;
  return FileOpFileWrite(fid, bytes.data(), static_cast<uint16_t>(bytes.size())) < 0 ? TRANS_ERR_UPDATE : 0;
}

// Opens a record file for update, a missing one brought back from its
// backup; 0 when it cannot be opened.
uint32_t open_rec(const std::string& path) {
  if (FileOpFileExist(path.c_str()) != 1) {
    const uint32_t fid = rfile_open_read(path.c_str());
    if (fid == 0) return 0;
    FileOpFileClose(fid);
  }
  return FileOpFileOpen(path.c_str(), "r+");
}

// The header of an empty record file: used size 9, the document's header
// and its root element.
void put_empty_header(std::span<uint8_t, TRANS_FILE_EMPTY> head) {
  zuk::le::write32(head, 0, TRANS_FILE_EMPTY);
  std::copy(std::begin(bxml_header), std::end(bxml_header), head.begin() + 4);
  head[8] = TRANS_FILE_ROOT;
}

// The bytes of an open record file, as far as a record file goes.
zuk::Result<std::vector<uint8_t>> read_rec(uint32_t fid) {
  const int size = FileOpFileSeek(fid, 0, 3);
  if (size < 0) return zuk::Error{TRANS_ERR_READ};
  std::vector<uint8_t> file;
  try {
    file.resize(std::min<std::size_t>(static_cast<std::size_t>(size), TRANS_FILE_SIZE));
  } catch (const std::bad_alloc&) {
    return zuk::Error{TRANS_ERR_MEMORY};
  }
  if (!file.empty() && read_block(fid, file.data(), static_cast<uint32_t>(file.size()), 0) < 0)
    return zuk::Error{TRANS_ERR_READ};
  return file;
}

// The used size that opening the record file whose bytes are `file` settles
// on, checked against the records behind the header; nothing is written.
// The size is written after its record, so a cut may leave it short of the
// records (the record whole, the size not yet written) or torn (244
// growing to 300 reads 44 when only its first byte reached the disk): such
// a size settles on the end of the last whole record, so that no stored
// record is written over or left out of the document sent. No cut makes a
// record before the used size unreadable: one that is (a fault of the
// medium) is traced and kept, with the size and every record behind it,
// whichever of its bytes are damaged, up to a size at the file's very end
// (a file shorter than a new one grows with each append). A size past the
// records, over bytes that hold none (zeros only), settles on their end. A
// file shorter than its header is an empty one.
uint32_t settled_used(std::span<const uint8_t> file, const std::string& path) {
  if (file.size() < TRANS_FILE_EMPTY) return TRANS_FILE_EMPTY;
  const uint32_t used = zuk::le::read32(file);
  uint32_t end = transrec_records_end(file);
  if (end < used && used <= std::min<std::size_t>(file.size(), TRANS_FILE_SIZE - 1) &&
      transrec_holds_records(file, end, used)) {
    TRACE(TRANS, "Record file %s: unreadable record at %lu, kept with the used size %lu", path.c_str(),
          static_cast<unsigned long>(end), static_cast<unsigned long>(used));
    end = transrec_records_end(file, used);
  }
  return end;
}

// The used size of the open file, as settled_used finds it, written again
// when the disk says otherwise; a file shorter than its header gets the
// header of an empty file.
zuk::Result<uint32_t> used_of_open_rec(uint32_t fid, const std::string& path) {
  const auto file = read_rec(fid);
  if (!file) return zuk::Error{file.error()};
  const uint32_t end = settled_used(*file, path);
  if (file->size() < TRANS_FILE_EMPTY) {
    TRACE(TRANS, "Record file %s: %lu bytes, its header written anew", path.c_str(),
          static_cast<unsigned long>(file->size()));
    uint8_t head[TRANS_FILE_EMPTY];
    put_empty_header(head);
    if (const int rc = put_at_rec(fid, 0, head); rc < 0) return zuk::Error{rc};
    return end;
  }
  const uint32_t used = zuk::le::read32(*file);
  if (used == end) return used;
  TRACE(TRANS, "Record file %s: used size %lu mended to %lu", path.c_str(), static_cast<unsigned long>(used),
        static_cast<unsigned long>(end));
  uint8_t head[4];
  zuk::le::write32(head, 0, end);
  if (const int rc = put_at_rec(fid, 0, head); rc < 0) return zuk::Error{rc};
  return end;
}

// The used size the next opening of the record file will settle on, read
// without writing anything.
zuk::Result<uint32_t> used_at_next_open(const std::string& path) {
  const uint32_t fid = FileOpFileOpen(path.c_str(), "r");
  if (fid == 0) return zuk::Error{TRANS_ERR_OPEN};
  const auto file = read_rec(fid);
  FileOpFileClose(fid);
  if (!file) return zuk::Error{file.error()};
  return settled_used(*file, path);
}

// Opens the service's current file for appends, with its used size, unless
// it is open already. Another service's kept file is closed first.
int keep_rec_open(trans_rec& rec, const std::string& path) {
  if (rec.kept_fid != 0) return 0;
  trans_glob().close_kept();
  const uint32_t fid = open_rec(path);
  if (fid == 0) return TRANS_ERR_OPEN;
  const auto used = used_of_open_rec(fid, path);
  if (!used) {
    FileOpFileClose(fid);
    return used.error();
  }
  rec.kept_fid = fid;
  rec.kept_used = *used;
  return 0;
}

// The record goes in place behind the used size, then the used size grows.
// A cut while the record is written leaves the used size as it was, and the
// bytes behind it count for nothing; the size, four bytes at the start of
// the file, is written after the record is on the disk. Nothing is copied.
// On a failed write the answer follows what the disk holds: the next
// opening of the file (the next append, an end of day, a power-on) mends
// the used size over a record that reached the disk whole, and writes the
// next record over one that did not. So the file is closed and read as
// that opening will read it, writing nothing: the append answers 0 when
// the used size it will settle on covers the record, and the failure when
// not. A file that cannot even be read holds the record when its own write
// succeeded (each write of the wrappers reaches the disk before it
// returns): the first opening that reads it finds it whole.
int append_in_place(trans_rec& rec, const std::string& path, std::span<const uint8_t> record, uint32_t* grown) {
  if (const int rc = keep_rec_open(rec, path); rc != 0) return rc;
  if (rec.kept_used > TRANS_ROTATE_ABOVE) return 1;  // a cut between an append and its rotation left a full file
  *grown = rec.kept_used + static_cast<uint32_t>(record.size());
  uint8_t head[4];
  zuk::le::write32(head, 0, *grown);
  const int written = put_at_rec(rec.kept_fid, rec.kept_used, record);
  const int rc = written == 0 ? put_at_rec(rec.kept_fid, 0, head) : written;
  if (rc == 0) {
    rec.kept_used = *grown;
    return 0;
  }
  trans_glob().close_kept();
  const auto next = used_at_next_open(path);
  if (next ? *next >= *grown : written == 0) {
    TRACE(TRANS, "Record file %s: the record stored, its used size left to the next opening", path.c_str());
    return 0;
  }
  return rc;
}

}  // namespace

zuk::Result<trans_rec*> transrec_addserv(const char* servname) {
  if (servname == nullptr || std::strlen(servname) != kIdSize || !is_id(servname))
    return zuk::Error{TRANS_ERR_SERVICE};
  const std::string path = transrec_path(servname);
  if (path.empty()) return zuk::Error{TRANS_ERR_STORE_NAME};
  if (const uint32_t fid = rfile_open_read(path.c_str()); fid != 0) {
    FileOpFileClose(fid);
  } else if (const int rc = transrec_new_file(path); rc < 0) {
    return zuk::Error{rc};
  }
  return &add_entry(servname);
}

int transrec_addfile(trans_rec& rec) {
  trans_glob().close_kept();
  const std::string current = transrec_path(rec.serv_name);
  if (current.empty()) return TRANS_ERR_STORE_NAME;
  if (FileOpFileExist(current.c_str()) == 1) {
    // The next free number: a rotated file is never written over.
    int nn = rec.id_cur_file + 1;
    std::string rotated;
    for (;; ++nn) {
      if (nn > kMaxRotated) return TRANS_ERR_STORE_NAME;
      rotated = transrec_path(transrec_rotated(rec.serv_name, nn));
      if (rotated.empty()) return TRANS_ERR_STORE_NAME;
      if (FileOpFileExist(rotated.c_str()) != 1) break;
    }
    const auto used = transrec_used(current);
    if (!used) return used.error();
    if (const int rc = transrec_put_end(current, *used); rc < 0) return rc;
    // A backup left by a cut removal would stop the rename.
    const std::string stale = rotated + "bak";
    if (FileOpFileExist(stale.c_str()) == 1 && FileOpFileRemove(stale.c_str()) < 0) return TRANS_ERR_UPDATE;
    if (rfile_rename(current.c_str(), rotated.c_str()) < 0) return TRANS_ERR_UPDATE;
    rec.id_cur_file = nn;
  }
  return transrec_new_file(current);
}

std::string transrec_path(const std::string& name) {
  char path[FILEOP_MAX_NAME + 1];
  if (FileOpFileName(ST_TRANS, name.c_str(), path, sizeof path) < 0) return {};
  return path;
}

std::string transrec_rotated(const std::string& id, int nn) {
  char suffix[sizeof "FFFFFFFF"];
  std::snprintf(suffix, sizeof suffix, "%02X", static_cast<unsigned>(nn));
  return id + suffix;
}

trans_rec* transrec_find(const char* servname) {
  if (servname == nullptr) return nullptr;
  auto& list = trans_glob().services;
  const auto it = std::find_if(list.begin(), list.end(), [servname](const trans_rec& r) { return r.serv_name == servname; });
  return it != list.end() ? &*it : nullptr;
}

zuk::Result<uint32_t> transrec_used(const std::string& path) {
  const uint32_t fid = open_rec(path);
  if (fid == 0) return zuk::Error{TRANS_ERR_OPEN};
  const auto used = used_of_open_rec(fid, path);
  FileOpFileClose(fid);
  return used;
}

int transrec_put_end(const std::string& path, uint32_t used) {
  // Behind the used size: written in place, a cut leaves the records whole.
  const uint8_t end = BXML_END;
  return file_update(path.c_str(), &end, 1, static_cast<int>(used), nullptr, 0) < 0 ? TRANS_ERR_UPDATE : 0;
}

int transrec_new_file(const std::string& path) {
  std::vector<uint8_t> file;
  try {
    file.assign(TRANS_FILE_SIZE, 0);
  } catch (const std::bad_alloc&) {
    return TRANS_ERR_MEMORY;
  }
  put_empty_header(std::span<uint8_t, TRANS_FILE_EMPTY>(file.data(), TRANS_FILE_EMPTY));
  return rfile_write(path.c_str(), file.data(), static_cast<int>(file.size())) < 0 ? TRANS_ERR_OPEN : 0;
}

int TransRecInit() {
  trans_state& st = trans_glob();
  st.close_kept();
  st.services.clear();
  st.recon_answer = trans_state::answer::none;
  char dir[FILEOP_MAX_NAME + 1];
  if (FileOpDirPath(ST_TRANS, dir, sizeof dir) < 0) return TRANS_ERR_INIT;
  if (FileOpFileExist(dir) != 1) return path_init(dir) < 0 ? TRANS_ERR_INIT : 0;
  const std::vector<std::string> names = transrec_directory_names();
  const auto present = [&names](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  for (const std::string& name : names) {
    if (!is_id(name)) continue;
    const std::string id = name.substr(0, kIdSize);
    if (name.size() == kIdSize) {
      add_entry(id);
    } else if (name.size() == kIdSize + 2 && is_upper_hex(name[4]) && is_upper_hex(name[5]) && name.substr(4) != "00") {
      // The highest number: with a gap below it no file is lost or written
      // over.
      trans_rec& rec = add_entry(id);
      rec.id_cur_file = std::max(rec.id_cur_file, std::stoi(name.substr(kIdSize), nullptr, 16));
    } else if (name.size() == kIdSize + 3 && name.substr(kIdSize) == "bak" && !present(id)) {
      // A cut inside a commit left only the backup: it becomes the file again.
      if (const uint32_t fid = rfile_open_read(transrec_path(id).c_str()); fid != 0) {
        FileOpFileClose(fid);
        add_entry(id);
      }
    }
  }
  return 0;
}

int transrec_addtrans(const char* servname, std::span<const uint8_t> record) {
  if (record.size() > TRANS_RECORD_MAX) return TRANS_ERR_TOO_LONG;
  trans_rec* rec = transrec_find(servname);
  if (rec == nullptr) {
    auto added = transrec_addserv(servname);
    if (!added) return added.error();
    rec = *added;
  }
  // Only whole records go in: the walk at open finds where they end.
  if (record.empty() || transrec_record_length(record) != record.size()) return TRANS_ERR_NEW;
  const std::string path = transrec_path(rec->serv_name);
  if (path.empty()) return TRANS_ERR_STORE_NAME;
  if (rec->kept_fid == 0 && FileOpFileExist(path.c_str()) != 1) {
    // A cut inside a commit may have left only the backup: it comes back;
    // without one the file starts empty.
    if (const uint32_t fid = rfile_open_read(path.c_str()); fid != 0)
      FileOpFileClose(fid);
    else if (const int rc = transrec_new_file(path); rc < 0)
      return rc;
  }
  uint32_t grown = 0;
  int rc = append_in_place(*rec, path, record, &grown);
  if (rc == 1) {
    if (rc = transrec_addfile(*rec); rc < 0) return rc;
    rc = append_in_place(*rec, path, record, &grown);
  }
  if (rc != 0) return rc;
  // The rotation only rotates: the reconciliation is the screens' to start.
  // The record is stored: a rotation that fails is made by the next append,
  // which finds the file full.
  if (grown > TRANS_ROTATE_ABOVE) {
    if (const int rotated = transrec_addfile(*rec); rotated < 0)
      TRACE(TRANS, "Record file of %s not rotated: %d", rec->serv_name.c_str(), rotated);
  }
  return 0;
}

bool transrec_can_store(const char* servname) {
  trans_rec* rec = transrec_find(servname);
  // A rotation finds the next free number above the last one.
  if (rec == nullptr || rec->id_cur_file < kMaxRotated) return true;
  if (rec->kept_fid != 0) return rec->kept_used <= TRANS_ROTATE_ABOVE;
  // Every name is used: only the current file's room is left. A file that
  // cannot be read is the append's to report.
  const auto used = transrec_used(transrec_path(rec->serv_name));
  return !used || *used <= TRANS_ROTATE_ABOVE;
}

int transrec_delserv(const char* servname) {
  auto& list = trans_glob().services;
  const auto it =
      std::find_if(list.begin(), list.end(), [servname](const trans_rec& r) { return servname != nullptr && r.serv_name == servname; });
  if (it == list.end()) return TRANS_ERR_SERVICE;
  trans_glob().close_kept();
  int rc = 0;
  for (const std::string& name : transrec_directory_names()) {
    if (name.size() < kIdSize || name.compare(0, kIdSize, it->serv_name) != 0) continue;
    if (FileOpFileRemove(transrec_path(name).c_str()) < 0 && rc == 0) rc = TRANS_ERR_UPDATE;
  }
  if (rc == 0) list.erase(it);
  return rc;
}

int transrec_destroy() {
  trans_glob().close_kept();
  trans_glob().services.clear();
  char dir[FILEOP_MAX_NAME + 1];
  if (FileOpDirPath(ST_TRANS, dir, sizeof dir) < 0) return TRANS_ERR_INIT;
  if (FileOpFileExist(dir) == 1)
    if (const int rc = file_erase_dir(dir, nullptr); rc < 0) return rc;
  // Emptied, not gone: the next record needs it.
  return path_init(dir) < 0 ? TRANS_ERR_INIT : 0;
}
