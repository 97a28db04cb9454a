// Fuzz entry point of "exp:" and "func:" values: the first byte picks the
// room of the result (0: the shared buffer's 32768 bytes, else that many),
// the rest is the text, run as an expression and as a script call over a
// scope holding variables of every type. A result must be its text's length
// plus 1 within the room; a failed expression leaves the room untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/varlib/fuzz_store.h"
#include "utils/exp/exp.h"
#include "utils/scripts/scripts.h"

namespace {

using zuk_fuzz::expect;

constexpr std::size_t kSharedRoom = 32768;
constexpr char kUntouched = '\x7f';

tml_scope* scope = nullptr;

// A result of `rc` in an exact-size room of `room` bytes.
void check_result(int rc, const std::vector<char>& out, const char* what) {
  if (rc < 0) return;
  expect(rc >= 1 && static_cast<std::size_t>(rc) <= out.size(), what);
  expect(out[static_cast<std::size_t>(rc) - 1] == 0 && std::strlen(out.data()) + 1 == static_cast<std::size_t>(rc),
         what);
}

// The known values of the samples come out as the tests have them.
bool start() {
  scope = zuk_fuzz::start_store("expfunc");
  if (scope == nullptr || !zuk_fuzz::set_samples(scope)) return false;
  char out[64];
  return exp_cmd_line("n / 8 + k", out, sizeof out, scope) == 2 && std::strcmp(out, "7") == 0 &&
         script_cmd_line("Strlist.get($(list), 1)", out, sizeof out, scope) == 2 && std::strcmp(out, "b") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = start();
  if (!ready) std::abort();
  if (size > 4096) return 0;
  const std::size_t room = size > 0 && data[0] != 0 ? data[0] : kSharedRoom;
  const std::string text(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);

  std::vector<char> out(room, kUntouched);
  const int exp_rc = exp_cmd_line(text.c_str(), out.data(), static_cast<int>(room), scope);
  check_result(exp_rc, out, "expression result outside its room");
  if (exp_rc < 0) {
    for (char c : out) expect(c == kUntouched, "a failed expression wrote its room");
  }

  std::vector<char> script_out(room, kUntouched);
  const int script_rc = script_cmd_line(text.c_str(), script_out.data(), static_cast<int>(room), scope);
  check_result(script_rc, script_out, "script result outside its room");
  return 0;
}
