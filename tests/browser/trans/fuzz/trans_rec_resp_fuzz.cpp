// Fuzz entry point of the reply to a reconciliation: any bytes as the reply,
// for an active service with record files. The reply only records what it
// read, for the reconcile step to act on: the answer "ok" or "failed" (0),
// or a reply that is no answer (-34618, recorded as unreadable, never as
// none, nor as the refusal that only an error status records); the record
// files are left as they were.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/trans/trans_errors.h"
#include "browser/trans/trans_rec.h"
#include "browser/trans/trans_rec_file.h"
#include "browser/trans/trans_state.h"
#include "browser/trans/trans_steps.h"
#include "cmake/fuzz_reach.h"
#include "tests/varlib/fuzz_store.h"

namespace {

using zuk_fuzz::expect;
using answer = trans_state::answer;

const std::vector<uint8_t> kRecord{0x00, 0x01, 0x86, 0x00, 0x00, 0x17, 0x03, '1', 0x00, 0x01};

zuk_fuzz::Reach reached_ok{"the answer \"ok\" recorded"};
zuk_fuzz::Reach reached_failed{"the answer \"failed\" recorded"};
zuk_fuzz::Reach reached_unreadable{"a reply that is no answer recorded as unreadable"};

// Whether `bytes` hold `text` with its terminating zero, as an answer's
// status is written.
bool holds(const std::vector<uint8_t>& bytes, std::string_view text) {
  std::vector<uint8_t> needle(text.begin(), text.end());
  needle.push_back(0);
  return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
}

// The reply read, with what it recorded and what it left of the files.
answer read_reply(tml_scope* scope, std::vector<uint8_t> reply) {
  trans_glob().recon_answer = answer::none;
  const int rc = txn_rec_resp(reply.data(), static_cast<uint32_t>(reply.size()), scope);
  const answer said = std::exchange(trans_glob().recon_answer, answer::none);
  const auto read = txn_recon_answer(reply);
  if (rc == 0) {
    expect(read == said && (said == answer::ok || said == answer::failed), "an answer recorded as another");
    expect(holds(reply, said == answer::ok ? "ok" : "failed"), "an answer taken without its status");
  } else {
    expect(rc == TRANS_ERR_ELEMENT && !read, "a reply refused that is an answer");
    expect(said == answer::unreadable, "a reply that is no answer not recorded as unreadable");
  }
  expect(transrec_find("svc1") != nullptr && transrec_count_files("svc1", trans_files::own) == 1 &&
             transrec_count_files("svc1", trans_files::kept) == 0 &&
             transrec_count_files("svc1", trans_files::asked) == 0,
         "the reply acted on the record files");
  return said;
}

tml_scope* ready() {
  static tml_scope* scope = [] {
    tml_scope* s = zuk_fuzz::start_store("trans_rec_resp");
    expect(s != nullptr && TransRecInit() == 0, "no store");
    // Record files are named by a four-character service id.
    service_set_current_id("svc1");
    expect(transrec_addtrans("svc1", kRecord) == 0, "no record file");
    // Each kind must be told apart, and leave the files to the reconcile
    // step.
    const std::vector<uint8_t> head{0x03, 0x01, 0x04, 0x00, 0xAF, 0x3E, 0x03};
    const auto with_status = [&head](std::string_view status) {
      std::vector<uint8_t> r = head;
      r.insert(r.end(), status.begin(), status.end());
      r.insert(r.end(), {0x00, 0x01});
      return r;
    };
    expect(read_reply(s, with_status("ok")) == answer::ok, "\"ok\" not taken");
    expect(read_reply(s, with_status("failed")) == answer::failed, "\"failed\" not taken");
    expect(read_reply(s, with_status("maybe")) == answer::unreadable, "another status taken");
    expect(read_reply(s, {}) == answer::unreadable, "no content taken");
    return s;
  }();
  return scope;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tml_scope* scope = ready();
  switch (read_reply(scope, std::vector<uint8_t>(data, data + size))) {
    case answer::ok:
      reached_ok.hit();
      break;
    case answer::failed:
      reached_failed.hit();
      break;
    default:
      reached_unreadable.hit();
      break;
  }
  return 0;
}
