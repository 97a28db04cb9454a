// Fuzz entry point of the reply to a reconciliation: any bytes as the reply,
// for an active service with record files.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
#include "browser/trans/trans_state.h"
#include "browser/trans/trans_steps.h"
#include "tests/varlib/fuzz_store.h"

namespace {

const std::vector<uint8_t> kRecord{0x00, 0x01, 0x86, 0x00, 0x00, 0x17, 0x03, '1', 0x00, 0x01};

tml_scope* ready() {
  static tml_scope* scope = [] {
    tml_scope* s = zuk_fuzz::start_store("trans_rec_resp");
    zuk_fuzz::expect(s != nullptr && TransRecInit() == 0, "no store");
    // Record files are named by a four-character service id.
    service_set_current_id("svc1");
    zuk_fuzz::expect(transrec_addtrans("svc1", kRecord) == 0, "no record file");
    // "ok" must be taken as the service's answer, and leave its files to the
    // reconcile step.
    std::vector<uint8_t> ok{0x03, 0x01, 0x04, 0x00, 0xAF, 0x3E, 0x03, 'o', 'k', 0x00, 0x01};
    zuk_fuzz::expect(txn_rec_resp(ok.data(), static_cast<uint32_t>(ok.size()), s) == 0, "known reply refused");
    zuk_fuzz::expect(trans_glob().recon_answer == trans_state::answer::ok &&
                         transrec_find("svc1") != nullptr,
                     "known reply not taken");
    return s;
  }();
  return scope;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tml_scope* scope = ready();
  if (transrec_find("svc1") == nullptr) zuk_fuzz::expect(transrec_addtrans("svc1", kRecord) == 0, "no record file");
  std::vector<uint8_t> reply(data, data + size);
  (void)txn_rec_resp(reply.data(), static_cast<uint32_t>(reply.size()), scope);
  trans_glob().recon_answer = trans_state::answer::none;
  return 0;
}
