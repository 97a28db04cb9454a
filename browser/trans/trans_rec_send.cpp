// The sets of a service's record files beside its own: those of a day set
// apart while it awaits the gateway ("-<id>", "-<id>NN") and those the
// gateway asked for ("_<id>", "_<id>NN"), moved whole by renaming, and the
// walk that sends the asked ones one post each.
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "browser/http/http_client.h"
#include "browser/http/http_post.h"
#include "browser/http/http_request.h"
#include "browser/trans/trans_errors.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
#include "browser/trans/trans_steps.h"
#include "browser/trans/trans_vars.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "utils/common/errors.h"
#include "utils/common/pw_error_codes.h"
#include "utils/common/url.h"
#include "utils/files/rfile.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"

namespace {

// Not a service id's first character: no service's own files take these
// names, and each name with "bak" keeps to the platform's 12 characters.
constexpr const char* prefix_of(trans_files set) {
  switch (set) {
    case trans_files::kept:
      return "-";
    case trans_files::asked:
      return "_";
    default:
      return "";
  }
}
constexpr int kMaxNumber = 0xFF;

// "<prefix><id>", or "<prefix><id>NN" for `nn` above 0.
std::string name_in(trans_files set, const std::string& id, int nn) {
  const std::string base = prefix_of(set) + id;
  return nn == 0 ? base : transrec_rotated(base, nn);
}

// The number of a set's file name ("<prefix><id>" 0, "<prefix><id>NN" NN),
// or -1 for another name. A backup that a cut left alone names its file.
int number_of(std::string_view name, trans_files set, const std::string& id) {
  if (name.size() > 3 && name.substr(name.size() - 3) == "bak") name.remove_suffix(3);
  const std::string base = prefix_of(set) + id;
  if (name.substr(0, base.size()) != base) return -1;
  const std::string_view nn = name.substr(base.size());
  if (nn.empty()) return 0;
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  if (nn.size() != 2 || !hex(nn[0]) || !hex(nn[1]) || nn == "00") return -1;
  return std::stoi(std::string(nn), nullptr, 16);
}

// The set's file numbers in the order they are sent: rotated ones from the
// last down, then the current one (0).
std::vector<int> numbers_of(trans_files set, const std::string& id) {
  std::vector<int> out;
  for (const std::string& name : transrec_directory_names())
    if (const int nn = number_of(name, set, id); nn >= 0 && std::find(out.begin(), out.end(), nn) == out.end())
      out.push_back(nn);
  std::sort(out.begin(), out.end(), [](int a, int b) { return a != 0 && (b == 0 || a > b); });
  return out;
}

// The names a set has: "<prefix><id>" and "<prefix><id>01" .. "FF".
constexpr int kNames = kMaxNumber + 1;

// Renames one file into `to` under `nn` when that name is free, else the
// lowest free number: no file of a set is ever written over, and a set
// takes as many files as it has names.
int move_one(const std::string& from, trans_files to, const std::string& id, int nn) {
  std::string target = transrec_path(name_in(to, id, nn));
  for (int next = 0; !target.empty() && transrec_stored(target); ++next) {
    if (next >= kNames) return TRANS_ERR_STORE_NAME;
    target = transrec_path(name_in(to, id, next));
  }
  if (target.empty()) return TRANS_ERR_STORE_NAME;
  return rfile_rename(from.c_str(), target.c_str()) < 0 ? TRANS_ERR_UPDATE : 0;
}

// A stored file is taken only when the gateway answers it as it answers a
// day, "ok": an error status, an error page or a reply that is not that
// answer leaves it for the next end of day, sent again whole (the gateway
// tells its ids apart).
int file_taken(uint8_t* content, uint32_t len, void*) {
  const auto said = txn_recon_answer({content, content != nullptr ? len : 0});
  return said == trans_state::answer::ok ? 0 : TRANS_ERR_ELEMENT;
}

// One file's document in a post of its own: the post's answer, with the
// file's sales in `sales`. The post goes online as the day's totals do,
// whatever the mode of the forms' posts: the gateway asked for these
// records in answer to a day.
int trans_rec_sendfile(const std::string& path, uint32_t& sales) {
  std::vector<uint8_t> doc;
  sales = 0;
  const auto count = [&sales](std::span<const uint8_t>) { ++sales; };
  if (const int rc = transrec_for_each_record_of(path, doc, count); rc < 0) return rc;
  const auto id = trans_read_uint(system_scope, "cvbr.unique_id");
  if (!id || !trans_write_uint(system_scope, "cvbr.post_id", *id)) return TRANS_ERR_POSTID;
  http_request rq;
  rq.rq_update = file_taken;
  rq.rq_error = txn_post_error;
  rq.type = request_post;
  char uri[URL_MAX_LENGTH + 1];
  std::snprintf(uri, sizeof uri, "%s", TRANS_RECON_URI);
  return http_txn_post(reinterpret_cast<const char*>(doc.data()), static_cast<uint32_t>(doc.size()), &rq, uri,
                       1);
}

// A post, and whether STOP ended it: the first error it recorded, seen apart
// from any recorded before it, which stays the first.
std::pair<int, bool> post_seeing_stop(const std::string& path, uint32_t& sales) {
  const int32_t before = std::exchange(cvbr_error_code, 0);
  const int rc = trans_rec_sendfile(path, sales);
  const bool stopped = rc < 0 && cvbr_error_code == NT_ERR_KEYWAIT_CANCEL;
  if (before != 0) cvbr_error_code = before;
  return {rc, stopped};
}

bool held_taken(const std::string& path) {
  const auto& taken = trans_glob().taken_files;
  return std::any_of(taken.begin(), taken.end(), [&path](const auto& t) { return t.path == path; });
}

}  // namespace

int transrec_move_files(const char* servname, trans_files from, trans_files to) {
  if (servname == nullptr) return TRANS_ERR_SERVICE;
  const std::string id = servname;
  // Renamed: not behind a kept handle.
  trans_glob().close_kept();
  for (const int nn : numbers_of(from, id)) {
    const std::string path = transrec_path(name_in(from, id, nn));
    if (path.empty()) return TRANS_ERR_STORE_NAME;
    if (FileOpFileExist(path.c_str()) != 1) {
      // Brought back from the backup a cut left, so that it moves whole.
      const uint32_t fid = rfile_open_read(path.c_str());
      if (fid == 0) return TRANS_ERR_OPEN;
      FileOpFileClose(fid);
    }
    if (from == trans_files::own && nn == 0) {
      // The END byte closes the current file's document, as a rotation
      // would.
      const auto used = transrec_used(path);
      if (!used) return used.error();
      if (const int rc = transrec_put_end(path, *used); rc < 0) return rc;
    }
    if (const int rc = move_one(path, to, id, nn); rc < 0) return rc;
  }
  if (from == trans_files::own) {
    // Its later sales start files of their own.
    auto& list = trans_glob().services;
    if (trans_rec* rec = transrec_find(servname); rec != nullptr) list.erase(list.begin() + (rec - list.data()));
  }
  return 0;
}

int transrec_drop_files(const char* servname, trans_files set) {
  if (servname == nullptr) return TRANS_ERR_SERVICE;
  for (const int nn : numbers_of(set, servname)) {
    const std::string path = transrec_path(name_in(set, servname, nn));
    if (path.empty()) return TRANS_ERR_STORE_NAME;
    if (rfile_remove(path.c_str()) < 0) return TRANS_ERR_UPDATE;
  }
  return 0;
}

int transrec_count_files(const char* servname, trans_files set) {
  return servname == nullptr ? 0 : static_cast<int>(numbers_of(set, servname).size());
}

std::vector<std::string> transrec_services_stored() {
  std::vector<std::string> out;
  for (std::string_view name : transrec_directory_names()) {
    if (!name.empty() && (name[0] == '-' || name[0] == '_')) name.remove_prefix(1);
    if (name.size() < TRANS_SERVICE_ID_SIZE) continue;
    const std::string id(name.substr(0, TRANS_SERVICE_ID_SIZE));
    if (transrec_is_service_id(id) && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  }
  return out;
}

int transrec_send_asked(const char* servname, trans_walk* walk) {
  if (servname == nullptr) return TRANS_ERR_SERVICE;
  trans_walk ignored;
  trans_walk& did = walk != nullptr ? *walk : ignored;
  for (const int nn : numbers_of(trans_files::asked, servname)) {
    const std::string path = transrec_path(name_in(trans_files::asked, servname, nn));
    if (path.empty()) return TRANS_ERR_STORE_NAME;
    if (held_taken(path)) continue;
    // A file goes only once the gateway took it. One it will not take, or
    // does not answer in time (it may be slow with a long file), or that
    // cannot be read back, stays for the next walk and holds back neither
    // the files after it nor the day; only a line that cannot be had, or
    // the merchant's STOP, ends the walk.
    uint32_t sales = 0;
    const auto [rc, stopped] = post_seeing_stop(path, sales);
    if (stopped) return NT_ERR_KEYWAIT_CANCEL;
    if (rc == HTTP_ERR_CONNECT) return rc;
    if (rc != 0) {
      TRACE(TRANS, "Stored sales %s not taken (%d): kept for the next end of day", path.c_str(), rc);
      ++did.files_untaken;
      continue;
    }
    // Taken: its sales went, whatever its removal does. A removal refused
    // twice leaves the file held as taken, neither sent nor counted again.
    if (rfile_remove(path.c_str()) < 0 && rfile_remove(path.c_str()) < 0) {
      TRACE(TRANS, "Stored sales %s taken, not removed: removed at the next settle", path.c_str());
      trans_glob().taken_files.push_back({servname, path});
    }
    did.sales_sent += sales;
  }
  return 0;
}

int transrec_count_to_send(const char* servname) {
  if (servname == nullptr) return 0;
  int count = 0;
  for (const int nn : numbers_of(trans_files::asked, servname))
    if (!held_taken(transrec_path(name_in(trans_files::asked, servname, nn)))) ++count;
  return count;
}

int transrec_drop_taken(const char* servname) {
  if (servname == nullptr) return TRANS_ERR_SERVICE;
  auto& taken = trans_glob().taken_files;
  int rc = 0;
  for (auto it = taken.begin(); it != taken.end();) {
    if (it->service != servname) {
      ++it;
    } else if (rfile_remove(it->path.c_str()) < 0) {
      rc = TRANS_ERR_UPDATE;
      ++it;
    } else {
      it = taken.erase(it);
    }
  }
  return rc;
}

bool transrec_fit_asked(const char* servname, trans_files from) {
  return transrec_count_files(servname, from) + transrec_count_files(servname, trans_files::asked) <= kNames;
}

int transrec_for_each_record_in(const char* servname, trans_files set,
                                const std::function<void(std::span<const uint8_t>)>& take) {
  if (servname == nullptr) return TRANS_ERR_SERVICE;
  std::vector<uint8_t> doc;
  for (const int nn : numbers_of(set, servname)) {
    const std::string path = transrec_path(name_in(set, servname, nn));
    if (path.empty()) return TRANS_ERR_STORE_NAME;
    if (const int rc = transrec_for_each_record_of(path, doc, take); rc != 0) return rc;
  }
  return 0;
}

int TransRecStartRec(const char* servname) {
  if (const int rc = transrec_move_files(servname, trans_files::own, trans_files::asked); rc < 0) return rc;
  return transrec_send_asked(servname);
}
