// Fuzz entry point of the "pam" answer: any bytes as the other application's
// variable list, signed again when its header allows so that the items are
// reached. The answer is taken whole, refused as broken before any write, or
// stopped at a variable that cannot be written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "browser/parsers/pam/pam.h"
#include "browser/parsers/pam/pam_answers.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/cvmsg/varlist.h"
#include "varlib/varlib_access.h"

namespace {

using zuk_fuzz::expect;

tml_scope* scope = nullptr;

bool start() {
  scope = zuk_fuzz::start_store("pamanswer");
  if (scope == nullptr || !zuk_fuzz::set_samples(scope)) return false;
  // A known answer: "n" becomes 5.
  std::vector<std::uint8_t> answer(IOMSG_MAX_SIZE);
  const std::int32_t five = 5;
  varlist_writer writer;
  if (writer.put(answer, 0, "n", IO_VAR_INT, &five) <= 0) return false;
  answer.resize(writer.last_offset());
  if (pam_store_answer(scope, answer) != 0) return false;
  const auto n = VarlibReadInt(scope, "n");
  return n && *n == 5;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = start();
  if (!ready) std::abort();
  if (size > IOMSG_MAX_SIZE) return 0;
  expect(zuk_fuzz::set_samples(scope), "the samples cannot be set");
  std::vector<std::uint8_t> answer(data, data + size);
  buffer_sign(answer, 0);
  const auto before = VarlibReadString(scope, "s");
  const std::string s_before = before ? std::string(*before) : std::string();
  const int rc = pam_store_answer(scope, answer);
  expect(rc == 0 || rc == PAM_ERR_TRANSPORT || rc == PAM_ERR_VAR_WRITE, "an answer gave an unexpected code");
  if (rc == PAM_ERR_TRANSPORT) {
    const auto after = VarlibReadString(scope, "s");
    expect(after && *after == s_before, "a refused answer wrote a variable");
  }
  return 0;
}
