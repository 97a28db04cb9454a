// Sending a service's record files after the gateway asked for them. They
// are first set apart under names of their own ("_<id>NN", "_<id>"),
// so that the service's later sales start files of their own and no later
// answer can drop a file the gateway asked for before it was sent.
#include <algorithm>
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
// Not a service id's first character: no service's own files take the
// name, and the whole name with "bak" keeps to the platform's 12.
constexpr char kAskedPrefix[] = "_";
constexpr int kMaxAsked = 0xFF;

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
  return http_txn_post(reinterpret_cast<const char*>(doc.data()), static_cast<uint32_t>(doc.size()), &rq, uri,
                       1);
}

// "_<id>", or "_<id>NN" for `nn` above 0.
std::string asked_name(const std::string& id, int nn) {
  return nn == 0 ? kAskedPrefix + id : transrec_rotated(kAskedPrefix + id, nn);
}

// The number of an asked file's name ("_<id>" 0, "_<id>NN" NN), or -1
// for another name. A backup that a cut left alone names its file.
int asked_number(std::string_view name, const std::string& id) {
  if (name.size() > 3 && name.substr(name.size() - 3) == "bak") name.remove_suffix(3);
  const std::string base = kAskedPrefix + id;
  if (name.substr(0, base.size()) != base) return -1;
  const std::string_view nn = name.substr(base.size());
  if (nn.empty()) return 0;
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  if (nn.size() != 2 || !hex(nn[0]) || !hex(nn[1]) || nn == "00") return -1;
  return std::stoi(std::string(nn), nullptr, 16);
}

// The asked files' numbers in the order they are sent: rotated ones from the
// last down, then the current one (0).
std::vector<int> asked_numbers(const std::string& id) {
  std::vector<int> out;
  for (const std::string& name : transrec_directory_names())
    if (const int nn = asked_number(name, id); nn >= 0 && std::find(out.begin(), out.end(), nn) == out.end())
      out.push_back(nn);
  std::sort(out.begin(), out.end(), [](int a, int b) { return a != 0 && (b == 0 || a > b); });
  return out;
}

// Sets one record file apart as asked for, under `nn` when that name is
// free, else the next free number: an asked file is never written over.
int set_apart(const std::string& from, const std::string& id, int nn) {
  std::string to = transrec_path(asked_name(id, nn));
  for (int next = nn + 1; transrec_stored(to); ++next) {
    if (next > kMaxAsked) return TRANS_ERR_STORE_NAME;
    to = transrec_path(asked_name(id, next));
  }
  if (to.empty()) return TRANS_ERR_STORE_NAME;
  return rfile_rename(from.c_str(), to.c_str()) < 0 ? TRANS_ERR_UPDATE : 0;
}

}  // namespace

int transrec_ask_all(const char* servname) {
  trans_rec* rec = transrec_find(servname);
  if (rec == nullptr) return 0;
  // Renamed: not behind a kept handle.
  trans_glob().close_kept();
  const std::string id = rec->serv_name;
  for (int nn = 1; nn <= rec->id_cur_file; ++nn) {
    const std::string path = transrec_path(transrec_rotated(id, nn));
    if (path.empty()) return TRANS_ERR_STORE_NAME;
    if (!transrec_stored(path)) continue;
    if (FileOpFileExist(path.c_str()) != 1) {
      // Brought back from the backup a cut left, so that it moves whole.
      const uint32_t fid = rfile_open_read(path.c_str());
      if (fid == 0) return TRANS_ERR_OPEN;
      FileOpFileClose(fid);
    }
    if (const int rc = set_apart(path, id, nn); rc < 0) return rc;
  }
  const std::string current = transrec_path(id);
  if (current.empty()) return TRANS_ERR_STORE_NAME;
  if (transrec_stored(current)) {
    // The END byte closes its document, as a rotation would.
    const auto used = transrec_used(current);
    if (!used) return used.error();
    if (const int rc = transrec_put_end(current, *used); rc < 0) return rc;
    if (const int rc = set_apart(current, id, 0); rc < 0) return rc;
  }
  auto& list = trans_glob().services;
  list.erase(list.begin() + (rec - list.data()));
  return 0;
}

int transrec_send_asked(const char* servname) {
  if (servname == nullptr) return TRANS_ERR_SERVICE;
  for (const int nn : asked_numbers(servname)) {
    const std::string path = transrec_path(asked_name(servname, nn));
    if (path.empty()) return TRANS_ERR_STORE_NAME;
    // A file goes only once its post answered 0.
    if (const int rc = trans_rec_sendfile(path); rc != 0) return rc;
    if (rfile_remove(path.c_str()) < 0) return TRANS_ERR_UPDATE;
  }
  return 0;
}

int TransRecStartRec(const char* servname) {
  if (const int rc = transrec_ask_all(servname); rc < 0) return rc;
  const int rc = transrec_send_asked(servname);
  return rc == kNotSent ? 0 : rc;
}
