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
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/trans/trans.h"
#include "browser/trans/trans_errors.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
#include "cmake/fuzz_reach.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "tests/varlib/fuzz_store.h"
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

// Sends the service's files: the result of the send.
int send_stored() {
  expect(VarlibWrite(system_scope, "cvbr.post_id", &kNoPost) >= 0, "the post id cannot be reset");
  const int rc = TransRecStartRec("SVC1");
  if (rc != 0 && rc != TRANS_ERR_OPEN && rc != TRANS_ERR_READ && rc != TRANS_ERR_UPDATE && rc != TRANS_ERR_MEMORY &&
      rc != TRANS_ERR_STORE_NAME)
    std::abort();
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
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = start();
  (void)ready;
  if (size == 0) return 0;
  const char* name = (data[0] & 1) != 0 ? "SVC101" : "SVC1";
  const bool backup_only = (data[0] & 2) != 0;
  if (power_on_over(name, data + 1, size - 1, backup_only) != 0) mended.hit();
  (void)send_stored();
  if (backup_only && set_apart(name)) restored.hit();
  (void)transrec_addtrans("SVC1", kTransRecord);
  return 0;
}
