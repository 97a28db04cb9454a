// The end of day's document, kept from before its post until the gateway's
// answer to it has been acted on ("_<id>.eod" beside the record files).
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

std::string sent_day_path(const std::string& service) {
  return transrec_path("_" + service + ".eod");
}

}  // namespace

bool txn_sent_day_kept(const std::string& service) {
  const std::string path = sent_day_path(service);
  return !path.empty() && rfile_exists(path.c_str());
}

int txn_sent_day_keep(const std::string& service, std::span<const uint8_t> doc) {
  const std::string path = sent_day_path(service);
  if (path.empty()) return TRANS_ERR_STORE_NAME;
  return rfile_write(path.c_str(), doc.data(), static_cast<int>(doc.size())) < 0 ? TRANS_ERR_CREATE : 0;
}

zuk::Result<std::vector<uint8_t>> txn_sent_day(const std::string& service) {
  const std::string path = sent_day_path(service);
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

int txn_sent_day_forget(const std::string& service) {
  const std::string path = sent_day_path(service);
  if (path.empty()) return TRANS_ERR_STORE_NAME;
  return rfile_remove(path.c_str()) < 0 ? TRANS_ERR_UPDATE : 0;
}
