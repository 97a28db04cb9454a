// Fuzz entry point of a plug-in's "301" reply: any bytes as the reply of a
// call that expects two values, stored into "out" and "s". A refused reply
// writes neither.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "browser/parsers/pam/pam.h"
#include "browser/parsers/pam/pam_answers.h"
#include "tests/varlib/fuzz_store.h"
#include "varlib/varlib_access.h"

namespace {

using zuk_fuzz::expect;

tml_scope* scope = nullptr;
char out_name[] = "out";
char s_name[] = "s";
char* outs[] = {out_name, s_name};

std::string text_of(const char* name) {
  const auto value = VarlibReadString(scope, name);
  return value ? std::string(*value) : std::string("<unreadable>");
}

bool start() {
  scope = zuk_fuzz::start_store("pluginreply");
  if (scope == nullptr || !zuk_fuzz::set_samples(scope)) return false;
  // A known reply: "301", status 0, one value "x".
  const std::uint8_t reply[] = {0x30, 4, 0, '3', '0', '1', 0, 0x31, 1, 0, 0, 0x35, 1, 0, 1, 0x36, 2, 0, 'x', 0};
  return plugin_store_reply(reply, 2, outs, scope) == 0 && text_of("out") == "x";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = start();
  if (!ready) std::abort();
  if (size > 0x2000) return 0;
  expect(zuk_fuzz::set_samples(scope), "the samples cannot be set");
  const int rc = plugin_store_reply(std::span<const std::uint8_t>(data, size), 2, outs, scope);
  expect(rc == 0 || rc == PAM_ERR_MESSAGE, "a reply gave an unexpected code");
  if (rc != 0) expect(text_of("out") == "old" && text_of("s") == "ABCDE", "a refused reply wrote a variable");
  return 0;
}
