// Reading back what a service's record files hold.
#include <new>

#include "browser/trans/trans_errors.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/files/file_io.h"
#include "utils/files/rfile.h"

namespace {

// Where the records of a document begin: behind its header and root.
constexpr uint32_t kRecordsInDocument = TRANS_FILE_EMPTY - 4;

}  // namespace

// A path whose file is gone still counts while its backup is left, since opening it for reading
// brings the file back.
bool transrec_stored(const std::string& path) {
  return FileOpFileExist(path.c_str()) == 1 || FileOpFileExist((path + "bak").c_str()) == 1;
}

// Settling the used size comes first and may restore a backup or rewrite the size on disk, so even
// this read can write.
int transrec_read_document(const std::string& path, std::vector<uint8_t>& doc) {
  const auto used = transrec_used(path);
  if (!used) return used.error();
  try {
    // The document leaves out the four size bytes and adds the END byte's place: an empty file,
    // used size 9, gives 6 bytes.
    doc.resize(*used + 1 - 4);
  } catch (const std::bad_alloc&) {
    return TRANS_ERR_MEMORY;
  }
  const uint32_t fid = rfile_open_read(path.c_str());
  if (fid == 0) return TRANS_ERR_OPEN;
  const int rc = read_block(fid, doc.data(), static_cast<uint32_t>(doc.size()), 4);
  FileOpFileClose(fid);
  return rc < 0 ? TRANS_ERR_READ : 0;
}

// Answers 1 at an unreadable record, after `take` has had those before it. The spans point into
// `doc`, so they last only until it is filled again.
int transrec_for_each_record_of(const std::string& path, std::vector<uint8_t>& doc,
                                const std::function<void(std::span<const uint8_t>)>& take) {
  if (const int rc = transrec_read_document(path, doc); rc < 0) return rc;
  // The END byte's place closes the records.
  const std::span<const uint8_t> records = std::span<const uint8_t>(doc).first(doc.size() - 1);
  for (std::size_t at = kRecordsInDocument; at < records.size();) {
    const std::size_t length = transrec_record_length(records.subspan(at));
    // A zero length would never move `at` on.
    if (length == 0) return 1;
    take(records.subspan(at, length));
    at += length;
  }
  return 0;
}

int transrec_for_each_record(const trans_rec& rec,
                             const std::function<void(std::span<const uint8_t>)>& take) {
  // Opened on their own: the kept handle's size would go stale.
  trans_glob().close_kept();
  std::vector<std::string> files;
  // Rotated files go in rising number, the current one last, so records come oldest first.
  for (int nn = 1; nn <= rec.id_cur_file; ++nn)
    files.push_back(transrec_path(transrec_rotated(rec.serv_name, nn)));
  files.push_back(transrec_path(rec.serv_name));
  std::vector<uint8_t> doc;
  for (const std::string& path : files) {
    if (path.empty()) return TRANS_ERR_STORE_NAME;
    // Numbers may have gaps, as `id_cur_file` is only the highest one found or given.
    if (!transrec_stored(path)) continue;
    if (const int rc = transrec_for_each_record_of(path, doc, take); rc != 0) return rc;
  }
  return 0;
}
