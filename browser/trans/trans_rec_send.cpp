// Sending a service's record files after the gateway asked for them.
#include <cstdio>
#include <new>
#include <vector>

#include "browser/http/http_client.h"
#include "browser/http/http_post.h"
#include "browser/trans/trans_errors.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
#include "browser/trans/trans_steps.h"
#include "browser/trans/trans_vars.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/url.h"
#include "utils/files/file_io.h"
#include "utils/files/rfile.h"
#include "varlib/varlib.h"

namespace {

// trans_rec_sendfile's answer when the terminal posts offline: nothing was
// sent and the files stay.
constexpr int kNotSent = 1;

int accept_any(uint8_t*, uint32_t, void*) {
  return 0;
}

int trans_rec_sendfile(const std::string& path) {
  std::vector<uint8_t> doc;
  if (const int rc = transrec_read_document(path, doc); rc < 0) return rc;
  const auto id = trans_read_uint(system_scope, "cvbr.unique_id");
  if (!id || !trans_write_uint(system_scope, "cvbr.post_id", *id)) return TRANS_ERR_POSTID;
  const int mode = http_post_mode();
  if (mode < 0) return mode;
  if (mode == 1) return kNotSent;
  http_request rq;
  rq.rq_update = accept_any;
  rq.rq_error = txn_post_error;
  rq.type = request_post;
  char uri[URL_MAX_LENGTH + 1];
  std::snprintf(uri, sizeof uri, "%s", TRANS_RECON_URI);
  return http_txn_post(reinterpret_cast<const char*>(doc.data()), static_cast<uint32_t>(doc.size()), &rq, uri, 1);
}

// A file goes only once its post answered 0.
int send_and_remove(const std::string& path) {
  const int rc = trans_rec_sendfile(path);
  if (rc != 0) return rc;
  return rfile_remove(path.c_str()) < 0 ? TRANS_ERR_UPDATE : 0;
}

}  // namespace

int TransRecStartRec(const char* servname) {
  trans_rec* rec = transrec_find(servname);
  if (rec == nullptr) return 0;
  // The current file gets its END byte and goes: not behind a kept handle.
  trans_glob().close_kept();
  for (; rec->id_cur_file > 0; --rec->id_cur_file) {
    const std::string path = transrec_path(transrec_rotated(rec->serv_name, rec->id_cur_file));
    if (path.empty()) return TRANS_ERR_STORE_NAME;
    if (FileOpFileExist(path.c_str()) != 1 && FileOpFileExist((path + "bak").c_str()) != 1) continue;
    if (const int rc = send_and_remove(path); rc != 0) return rc < 0 ? rc : 0;
  }
  const std::string current = transrec_path(rec->serv_name);
  if (current.empty()) return TRANS_ERR_STORE_NAME;
  if (FileOpFileExist(current.c_str()) == 1 || FileOpFileExist((current + "bak").c_str()) == 1) {
    const auto used = transrec_used(current);
    if (!used) return used.error();
    if (const int rc = transrec_put_end(current, *used); rc < 0) return rc;
    if (const int rc = send_and_remove(current); rc != 0) return rc < 0 ? rc : 0;
  }
  return transrec_delserv(servname);
}
