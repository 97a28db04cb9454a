// Fuzz entry point of the stored record files read back for sending: the
// first byte says which file the rest is, the service's current file "SVC1"
// (bit 0 clear) or its rotated file "SVC101" (set), and whether only its
// backup is left when they are sent (bit 1), as a cut inside a commit
// leaves it. The storage is rebuilt from the names, the power comes on over
// it (the service's totals made again from the records in their range,
// txn_totals_mend), the service's files are sent as after a reconciliation
// "failed" (set apart as asked for; the terminal posts offline, so nothing
// leaves and they stay), and a record is appended to the service's new
// files.
//
// With bit 2 set, a sale's confirm runs over the file instead (a refund,
// type "20", with bit 3): the second byte says from which of its changing
// file calls on every write is refused, and the file is the rest. The
// power comes on over the file, whose bytes behind its used size are zeros
// as the terminal writes them (bit 1 leaves only the backup of a current
// file, as a cut inside its commit does; no cut leaves a rotated file so,
// and the rebuild at power-on rightly takes such a name for the stale
// backup of a current file); the confirm runs with writes refused from
// that call on, then the files work again: a sale is stored, the power
// comes on, and the service's files are sent. What the confirm answered is
// what the files hold: a sale answered stored (0) is held once below the
// used size of the service's files and counted by the power-on's totals,
// one answered failed is neither, and the files sent hold what the
// service's files held.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "browser/cfgm/cfgm_dictionary.h"
#include "browser/trans/trans.h"
#include "browser/trans/trans_errors.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
#include "browser/trans/trans_steps.h"
#include "cmake/fuzz_reach.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "platforms/terminal/filemngt/file_op_cut.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/common/byte_order.h"
#include "utils/files/file_io.h"
#include "varlib/varlib.h"

namespace {

using zuk_fuzz::expect;

const std::vector<std::uint8_t> kTransRecord{0x00, 0x01, 0x86, 0x00, 0x00, 0x17, 0x03, '1', 0x00, 0x01};
// A sale as the totals count it: id 1, type "01", amount 50, currency "978".
const std::vector<std::uint8_t> kSaleRecord{0x00, 0x01, 0x86, 0x00, 0x00, 0x17, 0x03, '1', 0x00,
                                            0x00, 0x00, 0x36, 0x03, '0', '1', 0x00, 0x00, 0x01,
                                            0x05, 0x03, '5', '0', 0x00, 0x00, 0x01, 0x07, 0x03,
                                            '9', '7', '8', 0x00, 0x01};
constexpr std::int32_t kUniqueId = 7;

std::int32_t read_post_id() {
  const auto v = VarlibRead(system_scope, "cvbr.post_id");
  return v && *v != nullptr ? *static_cast<const std::int32_t*>(*v) : -1;
}

// Not a post id the store gives: the post id is set only once a document
// was read for sending.
constexpr std::int32_t kNoPost = -5;

zuk_fuzz::Reach restored{"a record file brought back from its backup to be sent"};
zuk_fuzz::Reach mended{"totals made again from the record files at power-on"};
zuk_fuzz::Reach refused_stored{"a confirm whose writes were refused, answered stored"};
zuk_fuzz::Reach refused_failed{"a confirm whose writes were refused, answered failed"};
zuk_fuzz::Reach refused_rotating{"a confirm whose writes were refused while its file rotates"};

// The confirmed sale: its id, in the totals' range and in no other record
// the entry point writes, and its amount.
constexpr std::int32_t kConfirmedId = 2000000001;
constexpr std::int32_t kConfirmedAmount = 4321;
// How the confirmed sale's record begins: the record element, then its id.
const std::vector<std::uint8_t> kConfirmedStart{0x00, 0x01, 0x86, 0x00, 0x00, cfgm_attribute_id, 0x03,
                                                '2',  '0',  '0',  '0',  '0',  '0',  '0',
                                                '0',  '0',  '1',  0x00};

// The service's totals, declared once: the range takes every id.
void set_totals(tml_scope* svc) {
  static const std::int32_t ints[] = {1, INT32_MAX, 0};
  static const char* const names[] = {"transaction.recon.startid", "transaction.recon.endid",
                                      "transaction.recon.txncount"};
  const tml_opaque none{0, nullptr};
  for (std::size_t i = 0; i < 3; ++i) {
    const bool ok = VarlibExists(svc, names[i], 1) == 1
                        ? VarlibWrite(svc, names[i], &ints[i]) >= 0
                        : VarlibAddToScope(svc, names[i], TML_VAR_INT, &ints[i], TML_VAR_INT, 24, 1024, nullptr) == 0;
    expect(ok, "the totals cannot be set");
  }
  const bool ok = VarlibExists(svc, "reconcil.storage", 1) == 1
                      ? VarlibWrite(svc, "reconcil.storage", &none) >= 0
                      : VarlibAddToScope(svc, "reconcil.storage", TML_VAR_OPAQUE, nullptr, TML_VAR_OPAQUE, 24, 1024,
                                         nullptr) == 0;
  expect(ok, "the totals cannot be set");
}

// The power comes on over the files as they are, with empty totals: the
// count the power-on's mend leaves them with.
std::int32_t power_on_count() {
  auto svc = VarlibGetScope("SVC1");
  expect(static_cast<bool>(svc), "the service's scope is not open");
  set_totals(*svc);
  expect(TransInit() == 0, "the power-on fails");
  const auto storage = VarlibRead(*svc, "reconcil.storage");
  const auto count = VarlibRead(*svc, "transaction.recon.txncount");
  expect(storage && count && *count != nullptr, "the totals cannot be read");
  const auto* o = static_cast<const tml_opaque*>(*storage);
  if (o != nullptr && o->length % 13 != 0) std::abort();
  return *static_cast<const std::int32_t*>(*count);
}

// A storage holding only `name` with `content`, the power on over it: the
// count its totals are made with. Then, with `backup_only`, only its backup
// is left, as a cut inside a commit leaves it.
std::int32_t power_on_over(const char* name, const std::uint8_t* content, std::size_t size, bool backup_only) {
  std::error_code ec;
  std::filesystem::remove_all("trans", ec);
  expect(TransRecInit() == 0, "the storage is not made");
  const std::string path = transrec_path(name);
  expect(file_write(path.c_str(), content, static_cast<std::uint32_t>(size)) == 0,
         "a record file cannot be written");
  const std::int32_t count = power_on_count();
  expect(transrec_find("SVC1") != nullptr, "the storage is not rebuilt");
  if (backup_only) expect(FileOpFileRename(path.c_str(), (path + "bak").c_str()) == 0, "no backup is left");
  return count;
}

// The transaction variables a confirm reads, declared once.
void declare_sale(tml_scope* svc) {
  const std::int32_t zero = 0;
  for (const char* name : {"transaction.id", "transaction.amount", "transaction.amount2", "transaction.minor",
                           "transaction.errorcode"})
    expect(VarlibAddToScope(svc, name, TML_VAR_INT, &zero, TML_VAR_INT, 24, 1024, nullptr) == 0,
           "a transaction variable cannot be declared");
  for (const char* name : {"transaction.type", "transaction.currency", "transaction.authcode",
                           "transaction.errormessage"})
    expect(VarlibAddToScope(svc, name, TML_VAR_STRING, "", TML_VAR_STRING, 24, 1024, nullptr) == 0,
           "a transaction variable cannot be declared");
  const tml_datetime when{2012, 5, 24, 10, 0, 7, 0, 0};
  expect(VarlibAddToScope(svc, "transaction.date", TML_VAR_DATE, &when, TML_VAR_DATE, 24, 1024, nullptr) == 0,
         "a transaction variable cannot be declared");
}

// The confirm of the sale (or of a refund), approved: its answer.
int confirm_sale(bool refund) {
  auto svc = VarlibGetScope("SVC1");
  expect(static_cast<bool>(svc), "the service's scope is not open");
  expect(VarlibWrite(*svc, "transaction.id", &kConfirmedId) >= 0 &&
             VarlibWrite(*svc, "transaction.amount", &kConfirmedAmount) >= 0 &&
             VarlibWrite(*svc, "transaction.type", refund ? "20" : "01") >= 0 &&
             VarlibWrite(*svc, "transaction.currency", "978") >= 0,
         "the sale cannot be set");
  return txn_confirm(*svc, TXN_CONF_AUTHORIZED);
}

// How often the confirmed sale's record lies below the used size in the
// files of a set ("SVC1" its own, "_SVC1" those set apart as asked for),
// each opened as the terminal opens it (brought back from its backup, a
// used size short of its records mended).
int held(const std::string& base) {
  std::vector<std::string> names;
  for (std::string name : transrec_directory_names()) {
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "bak") == 0) name.resize(name.size() - 3);
    const bool in_set = name == base || (name.size() == base.size() + 2 && name.compare(0, base.size(), base) == 0);
    if (in_set && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  int found = 0;
  for (const std::string& name : names) {
    const std::string path = transrec_path(name);
    const auto used = transrec_used(path);
    expect(static_cast<bool>(used), "a record file cannot be opened while the files work");
    void* raw = nullptr;
    std::uint32_t size = 0;
    expect(file_read(path.c_str(), &raw, &size) == 0, "a record file cannot be read");
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(raw), std::min(size, *used));
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), kConfirmedStart.begin(), kConfirmedStart.end())) != bytes.end(); ++at)
      ++found;
    std::free(raw);
  }
  return found;
}

// Whether the power-on's count reads every record of the service's own
// files: each with an id, and those in the totals' range with an amount.
bool countable() {
  const trans_rec* rec = transrec_find("SVC1");
  if (rec == nullptr) return true;
  bool readable = true;
  const int walked = transrec_for_each_record(*rec, [&readable](std::span<const std::uint8_t> record) {
    const trans_sale s = transrec_read_sale(record);
    if (s.id && (*s.id < 1 || *s.id > INT32_MAX)) return;
    if (!s.id || !s.amount) readable = false;
  });
  return walked == 0 && readable;
}

// The file's bytes behind its used size made zeros, as the terminal writes
// a record file: only a refused or torn write leaves bytes there.
void zeros_behind_used(const std::string& path) {
  void* raw = nullptr;
  std::uint32_t size = 0;
  expect(file_read(path.c_str(), &raw, &size) == 0, "a record file cannot be read");
  std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(raw), static_cast<std::uint8_t*>(raw) + size);
  std::free(raw);
  if (bytes.size() < 4) return;
  const std::uint32_t used = zuk::le::read32(bytes);
  if (used >= bytes.size()) return;
  std::fill(bytes.begin() + used, bytes.end(), std::uint8_t{0});
  expect(file_write(path.c_str(), bytes.data(), static_cast<std::uint32_t>(bytes.size())) == 0,
         "a record file cannot be written");
}

// Whether `rc` is what the record files answer: 0, or a failure of the
// files (none to open or read, a write refused, no memory, no record file
// name to be had).
bool files_answer(int rc) {
  return rc == 0 || rc == TRANS_ERR_OPEN || rc == TRANS_ERR_READ || rc == TRANS_ERR_UPDATE ||
         rc == TRANS_ERR_MEMORY || rc == TRANS_ERR_STORE_NAME;
}

// Sends the service's files: the result of the send.
int send_stored() {
  expect(VarlibWrite(system_scope, "cvbr.post_id", &kNoPost) >= 0, "the post id cannot be reset");
  const int rc = TransRecStartRec("SVC1");
  expect(files_answer(rc), "the send answers what no failure of the files gives");
  // Saved as the terminal saves it: the unique id refuses reads once too
  // many went unsaved.
  expect(VarlibCommit(system_scope) == 0, "the system scope cannot be saved");
  return rc;
}

// Whether `name` was set apart as asked for, whole.
bool set_apart(const char* name) {
  return FileOpFileExist(transrec_path(std::string("_") + name).c_str()) == 1;
}

// A file as the terminal writes it, with one record, is read for sending.
bool start() {
  expect(zuk_fuzz::start_store("trans_rec_files") != nullptr, "the store does not start");
  expect(VarlibAddToScope(system_scope, "cvbr.unique_id", TML_VAR_INT, &kUniqueId, TML_VAR_INT, 24, 256, nullptr) ==
                 0 &&
             VarlibAddToScope(system_scope, "cvbr.post_id", TML_VAR_INT, &kUniqueId, TML_VAR_INT, 24, 256,
                              nullptr) == 0 &&
             VarlibAddToScope(system_scope, "cvbr.submit_mode", TML_VAR_STRING, "offline", TML_VAR_STRING, 24, 256,
                              nullptr) == 0,
         "the post variables cannot be declared");
  service_set_current_id("SVC1");
  expect(static_cast<bool>(VarlibCreateScope("SVC1")), "the service's scope cannot be opened");
  set_totals(*VarlibGetScope("SVC1"));
  declare_sale(*VarlibGetScope("SVC1"));
  expect(TransRecInit() == 0 && transrec_addtrans("SVC1", kSaleRecord) == 0, "no record file");
  void* file = nullptr;
  std::uint32_t size = 0;
  expect(file_read(transrec_path("SVC1").c_str(), &file, &size) == 0, "the record file cannot be read");
  const std::vector<std::uint8_t> sound(static_cast<std::uint8_t*>(file), static_cast<std::uint8_t*>(file) + size);
  std::free(file);
  for (const char* name : {"SVC1", "SVC101"}) {
    for (const bool backup_only : {false, true}) {
      // The sale stored is counted by the power-on's mend.
      expect(power_on_over(name, sound.data(), sound.size(), backup_only) == 1,
             "the power-on does not count the records");
      expect(send_stored() == 0 && read_post_id() != kNoPost && set_apart(name),
             "a sound record file is not read for sending");
    }
  }
  // A confirm over the sound file with every write working is stored and
  // counted.
  expect(power_on_over("SVC1", sound.data(), sound.size(), false) == 1 && confirm_sale(false) == 0 &&
             power_on_count() == 2 && held("SVC1") == 1,
         "a confirm is not stored and counted");
  return true;
}

// The confirm with every write refused from call `refused_from` on, over
// the file `name` holding `content`, then the files working again.
void confirm_refused(const char* name, std::span<const std::uint8_t> content, bool backup_only, bool refund,
                     int refused_from) {
  const std::int32_t count_before = power_on_over(name, content.data(), content.size(), false);
  const std::string path = transrec_path(name);
  zeros_behind_used(path);
  const int held_before = held("SVC1");
  const bool counted_before = countable();
  if (backup_only) expect(FileOpFileRename(path.c_str(), (path + "bak").c_str()) == 0, "no backup is left");
  const trans_rec* rec = transrec_find("SVC1");
  const int rotated_before = rec != nullptr ? rec->id_cur_file : 0;
  zuk::terminal::fileop_cut_after(refused_from, 0);
  const int rc = confirm_sale(refund);
  const bool refused = zuk::terminal::fileop_cut_happened();
  zuk::terminal::fileop_cut_clear();
  expect(files_answer(rc), "the confirm answers what no failure of the files gives");
  rec = transrec_find("SVC1");
  if (refused) (rc == 0 ? refused_stored : refused_failed).hit();
  if (refused && rec != nullptr && rec->id_cur_file != rotated_before) refused_rotating.hit();
  // The files work again: a sale, and the power on.
  const int next = transrec_addtrans("SVC1", kSaleRecord);
  const std::int32_t count_after = power_on_count();
  const int held_after = held("SVC1");
  expect(held_after - held_before == (rc == 0 ? 1 : 0),
         rc == 0 ? "a sale answered stored is not held once" : "a sale answered failed is held");
  if (counted_before && countable())
    expect(count_after == count_before + (rc == 0 ? 1 : 0) + (next == 0 ? 1 : 0),
           "the totals do not count exactly the sales answered stored");
  if (send_stored() == 0) expect(held("_SVC1") == held_after, "the files sent hold another count of the sale");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = start();
  (void)ready;
  if (size == 0) return 0;
  const char* name = (data[0] & 1) != 0 ? "SVC101" : "SVC1";
  const bool backup_only = (data[0] & 2) != 0;
  if ((data[0] & 4) != 0) {
    if (size < 2) return 0;
    confirm_refused(name, {data + 2, size - 2}, backup_only && (data[0] & 1) == 0, (data[0] & 8) != 0, data[1]);
    return 0;
  }
  if (power_on_over(name, data + 1, size - 1, backup_only) != 0) mended.hit();
  (void)send_stored();
  if (backup_only && set_apart(name)) restored.hit();
  (void)transrec_addtrans("SVC1", kTransRecord);
  return 0;
}
