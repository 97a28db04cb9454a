// Fuzz entry point of the reader of call replies: any bytes as the reply of
// a called interface or plug-in, its parameters stored into the variables
// (of each type) of the return values they name. The answer must be one of
// the reader's, and what it stores must read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "browser/cvbr/engine/call_reply.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/services/services.h"
#include "tests/varlib/fuzz_store.h"
#include "utils/cvmsg/iomsg311.h"
#include "varlib/varlib.h"

namespace {

// Return values "s", "i", "d" and "o" into variables of each type, "x" into
// one that does not exist, and "s" again into a second string.
constexpr CallRetval kRetvals[] = {
    {"s", "v.str"}, {"i", "v.int"}, {"d", "v.date"}, {"o", "v.opaque"}, {"x", "v.none"}, {"s", "v.str2"}};

// A store of its own with the variables.
bool start() {
  if (zuk_fuzz::start_store("callreply") == nullptr) return false;
  // The store writes through the current service's scope.
  service_set_current_id("SYST");
  const struct {
    const char* name;
    tml_variable_type type;
  } vars[] = {{"v.str", TML_VAR_STRING}, {"v.str2", TML_VAR_STRING}, {"v.int", TML_VAR_INT},
              {"v.date", TML_VAR_DATE},  {"v.opaque", TML_VAR_OPAQUE}};
  for (const auto& v : vars)
    if (VarlibAddToScope(system_scope, v.name, v.type, nullptr, v.type, 31, 1, nullptr) != 0) return false;
  // One good reply must be stored, or the set-up no longer reaches the reader.
  char good[256];
  int at = iomsg_create_out_header(good, sizeof good);
  at += iomsg_add_param(good, "s", "hello", good + at, static_cast<int>(sizeof good) - at);
  if (call_store_reply(good, static_cast<std::size_t>(at), kRetvals, system_scope) != 0) return false;
  auto stored = VarlibRead(system_scope, "v.str");
  return stored && *stored != nullptr && std::string_view(static_cast<const char*>(*stored)) == "hello";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool ready = start();
  if (!ready) std::abort();
  // An exact-size copy, so that the sanitizers see any read past the end.
  const std::vector<char> reply(data, data + size);
  const char none = 0;
  const int rc = call_store_reply(size > 0 ? reply.data() : &none, size, kRetvals, system_scope);
  if (rc != 0 && rc != CVBR_ERR_VAS_PARSE && rc != CVBR_ERR_VARLIB) std::abort();
  for (const char* name : {"v.str", "v.int", "v.date", "v.opaque"})
    if (!VarlibRead(system_scope, name)) std::abort();
  return 0;
}
