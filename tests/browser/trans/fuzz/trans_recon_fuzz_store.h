// The store and the record files' folder of the reconcile step's fuzz
// entry point: the service's scope and the variables a page declares, the
// totals, what the page is shown, the files on the simulated disk, and the
// terminal switched off and on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "browser/services/services.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
#include "browser/trans/trans_state.h"
#include "browser/trans/trans_steps.h"
#include "browser/trans/trans_vars.h"
#include "platforms/simulator/simulation/psy_file_state.h"
#include "tests/browser/trans/fuzz/trans_recon_fuzz_day.h"
#include "tests/network/media/fake_vars.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/common/var_text_reader.h"
#include "varlib/varlib.h"

namespace recon_fuzz {

namespace fs = std::filesystem;
using zuk_fuzz::expect;

// The service's scope, open until the store is closed by a power-on.
inline tml_scope*& scope_slot() {
  static tml_scope* scope = nullptr;
  return scope;
}

inline tml_scope* service_scope() {
  tml_scope*& scope = scope_slot();
  if (scope == nullptr) {
    auto s = VarlibCreateScope(kService);
    expect(s.ok(), "the service's scope cannot be opened");
    scope = *s;
  }
  return scope;
}

inline Totals read_totals() {
  tml_scope* scope = service_scope();
  const auto storage = trans_read_opaque(scope, "reconcil.storage");
  const auto start = trans_read_uint(scope, "transaction.recon.startid");
  const auto end = trans_read_uint(scope, "transaction.recon.endid");
  const auto count = trans_read_uint(scope, "transaction.recon.txncount");
  expect(storage && start && end && count, "the totals cannot be read");
  return {*storage, *start, *end, *count};
}

inline void write_totals(const Totals& t) {
  tml_scope* scope = service_scope();
  expect(trans_write_opaque(scope, "reconcil.storage", t.storage) &&
             trans_write_uint(scope, "transaction.recon.startid", t.start) &&
             trans_write_uint(scope, "transaction.recon.endid", t.end) &&
             trans_write_uint(scope, "transaction.recon.txncount", t.count) && VarlibCommitTxnData(scope) >= 0,
         "the totals cannot be written");
}

inline void declare(tml_scope* scope, const char* name, tml_variable_type type, const void* value) {
  expect(VarlibAddToScope(scope, name, type, value, type, 24, 1024, nullptr) == 0, "a variable cannot be declared");
}

// The variables of the steps and of the page, declared as a page declares
// them: declared again, each keeps the value the store holds.
inline void declare_variables() {
  const int32_t zero = 0;
  declare(system_scope, "cvbr.unique_id", TML_VAR_INT, &zero);
  declare(system_scope, "cvbr.post_id", TML_VAR_INT, &zero);
  declare(system_scope, "cvbr.submit_mode", TML_VAR_STRING, "online");
  service_set_current_id(kService);
  tml_scope* scope = service_scope();
  for (const char* name : {"transaction.recon.startid", "transaction.recon.endid", "transaction.recon.txncount"})
    declare(scope, name, TML_VAR_INT, &zero);
  declare(scope, "reconcil.storage", TML_VAR_OPAQUE, nullptr);
  for (const char* name : {TRANS_SHOW_STORED, TRANS_SHOW_STORED_SENT, TRANS_SHOW_KEPT_REFUSED, TRANS_SHOW_KEPT,
                           TRANS_SHOW_KEPT_COUNT, TRANS_SHOW_TAKEN_COUNT, TRANS_SHOW_TAKEN_ENDID,
                           TRANS_SHOW_UNREAD_COUNT, TRANS_SHOW_UNREAD_ENDID, "transaction.id"})
    declare(scope, name, TML_VAR_INT, &zero);
  for (const char* name : {TRANS_SHOW_AMOUNT, TRANS_SHOW_KEPT_AMOUNT, TRANS_SHOW_TAKEN_AMOUNT,
                           TRANS_SHOW_TAKEN_ANSWER, TRANS_SHOW_UNREAD_AMOUNT, "transaction.type"})
    declare(scope, name, TML_VAR_STRING, "");
  // The sale started after each step: 50 in "978".
  const int32_t fifty = 50;
  declare(scope, "transaction.amount", TML_VAR_INT, &fifty);
  declare(scope, "transaction.currency", TML_VAR_STRING, "978");
}

// The terminal switched off and on: the store read again from the disk;
// then (TransInit) the record files, and what an end of day left undone
// finished.
inline void power_on() {
  VarlibClose();
  trans_glob().reset();
  zuk::sim::psy_file_reset();
  expect(VarlibInit(0) == 0, "the store does not start again");
  // The store's start takes the settings' reader back: the connection's
  // settings stay the double's.
  common_set_var_text_reader(media_test::read_fake_var);
  scope_slot() = nullptr;
  declare_variables();
}

// The folder of the record files on the host: the simulated disk "c:" is
// the working folder.
inline fs::path trans_folder() {
  const std::string path = transrec_path(kService);
  expect(path.rfind("c:/", 0) == 0, "the record files are not on the disk");
  return fs::path(path.substr(3)).parent_path();
}

// Every file of the record files' folder with its bytes.
inline std::map<std::string, Bytes> stored() {
  std::map<std::string, Bytes> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(trans_folder(), ec)) {
    // Read whole at once: a byte at a time would cost each input more than
    // the step does.
    Bytes& bytes = out[entry.path().filename().string()];
    bytes.resize(static_cast<std::size_t>(entry.file_size()));
    std::ifstream in(entry.path(), std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    expect(in.good() || bytes.empty(), "a record file cannot be read");
  }
  expect(!ec, "the record files' folder cannot be listed");
  return out;
}

inline void empty_folder() {
  trans_glob().close_kept();
  std::error_code ec;
  fs::remove_all(trans_folder(), ec);
  fs::create_directories(trans_folder());
}

inline void put(const std::string& name, const Bytes& bytes) {
  std::ofstream out(trans_folder() / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  expect(out.good(), "a record file cannot be written");
}

// The set a record file's name puts it in, nullopt for any other name (a
// mark, a backup, a stranger).
inline std::optional<trans_files> set_of(const std::string& name) {
  const auto numbered = [](std::string_view nn) {
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    return nn.empty() || (nn.size() == 2 && hex(nn[0]) && hex(nn[1]) && nn != "00");
  };
  for (const auto& [prefix, set] : {std::pair{"", trans_files::own}, std::pair{"-", trans_files::kept},
                                    std::pair{"_", trans_files::asked}}) {
    const std::string base = std::string(prefix) + kService;
    if (name.rfind(base, 0) == 0 && numbered(std::string_view(name).substr(base.size()))) return set;
  }
  return std::nullopt;
}

// Whether a name is one of the marks of a day's document: "_" while the
// day is the service's own (posting, answered), "-" once set apart (kept,
// given up, answered).
inline bool is_day_mark(const std::string& name) {
  for (const char* mark : {"_SVC1.eod", "_SVC1.eok", "_SVC1.efa", "-SVC1.eod", "-SVC1.egu", "-SVC1.eok", "-SVC1.efa"})
    if (name == mark) return true;
  return false;
}

// What the page is shown, from the service's scope.
inline uint32_t shown(const char* name) {
  const auto value = trans_read_uint(service_scope(), name);
  expect(value.has_value(), "a variable shown cannot be read");
  return *value;
}
inline std::string shown_text(const char* name) {
  const auto value = trans_read_text(service_scope(), name);
  expect(value.has_value(), "a variable shown cannot be read");
  return *value;
}

// The names in the record files' folder: a look that reads no file.
inline std::vector<std::string> names_now() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(trans_folder(), ec)) out.push_back(entry.path().filename().string());
  expect(!ec, "the record files' folder cannot be listed");
  return out;
}

}  // namespace recon_fuzz
