// The end of day's document, kept beside the record files from before its
// post until the gateway's answer to it has been acted on. Its name says
// where the day stands, and moves by a rename, which a cut leaves done or
// not done.
#include <memory>
#include <new>

#include "browser/trans/trans_errors.h"
#include "browser/trans/trans_rec_file.h"
#include "browser/trans/trans_steps.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/c_free.h"
#include "utils/files/file_io.h"
#include "utils/files/rfile.h"

namespace {

// Each name with "bak" keeps to the platform's 12 characters. "_" while the
// day is still the service's own, "-" once it is set apart.
std::string day_path(const std::string& service, txn_day_mark mark) {
  const char* prefix = txn_day_is_own(mark) ? "_" : "-";
  const char* ending = ".eod";
  switch (mark) {
    case txn_day_mark::posted_ok:
    case txn_day_mark::ok:
      ending = ".eok";
      break;
    case txn_day_mark::posted_failed:
    case txn_day_mark::failed:
      ending = ".efa";
      break;
    case txn_day_mark::given_up:
      ending = ".egu";
      break;
    default:
      break;
  }
  return transrec_path(prefix + service + ending);
}

}  // namespace

std::optional<txn_day_mark> txn_day_marked(const std::string& service) {
  // An answer read is acted on before anything else; a day posted is set
  // apart before a kept one is looked at. Each mark moves by a rename, so
  // that one stands at a time.
  for (const txn_day_mark mark : {txn_day_mark::ok, txn_day_mark::failed, txn_day_mark::posted_ok,
                                  txn_day_mark::posted_failed, txn_day_mark::posting, txn_day_mark::given_up,
                                  txn_day_mark::kept}) {
    const std::string path = day_path(service, mark);
    if (!path.empty() && rfile_exists(path.c_str())) return mark;
  }
  return std::nullopt;
}

int txn_day_keep(const std::string& service, std::span<const uint8_t> doc) {
  const std::string path = day_path(service, txn_day_mark::posting);
  if (path.empty()) return TRANS_ERR_STORE_NAME;
  return rfile_write(path.c_str(), doc.data(), static_cast<int>(doc.size())) < 0 ? TRANS_ERR_CREATE : 0;
}

zuk::Result<std::vector<uint8_t>> txn_day_read(const std::string& service, txn_day_mark mark) {
  const std::string path = day_path(service, mark);
  if (path.empty()) return zuk::Error{TRANS_ERR_STORE_NAME};
  const uint32_t fid = rfile_open_read(path.c_str());
  if (fid == 0) return zuk::Error{TRANS_ERR_OPEN};
  void* bytes = nullptr;
  uint32_t size = 0;
  const int rc = file_read_fd(fid, &bytes, &size);
  FileOpFileClose(fid);
  const std::unique_ptr<void, zuk::CFree> owned(bytes);
  if (rc < 0) return zuk::Error{TRANS_ERR_READ};
  try {
    const auto* first = static_cast<const uint8_t*>(bytes);
    return std::vector<uint8_t>(first, first + size);
  } catch (const std::bad_alloc&) {
    return zuk::Error{TRANS_ERR_MEMORY};
  }
}

int txn_day_remark(const std::string& service, txn_day_mark from, txn_day_mark to) {
  const std::string old_path = day_path(service, from);
  const std::string new_path = day_path(service, to);
  if (old_path.empty() || new_path.empty()) return TRANS_ERR_STORE_NAME;
  if (FileOpFileExist(old_path.c_str()) != 1) {
    // Brought back from the backup a cut left, so that it moves whole.
    const uint32_t fid = rfile_open_read(old_path.c_str());
    if (fid == 0) return TRANS_ERR_OPEN;
    FileOpFileClose(fid);
  }
  return rfile_rename(old_path.c_str(), new_path.c_str()) < 0 ? TRANS_ERR_UPDATE : 0;
}

int txn_day_forget(const std::string& service, txn_day_mark mark) {
  const std::string path = day_path(service, mark);
  if (path.empty()) return TRANS_ERR_STORE_NAME;
  return rfile_remove(path.c_str()) < 0 ? TRANS_ERR_UPDATE : 0;
}

txn_day_mark txn_answer_mark(bool kept, trans_state::answer said) {
  const bool ok = said == trans_state::answer::ok;
  if (kept) return ok ? txn_day_mark::ok : txn_day_mark::failed;
  return ok ? txn_day_mark::posted_ok : txn_day_mark::posted_failed;
}
