// The User-Agent text, built once from the terminal's model.
#include <cstring>
#include <string_view>

#include "browser/http/http_parser.h"
#include "utils/common/module_state.h"
#include "utils/common/var_text_reader.h"

namespace {

constexpr std::string_view kAgentPrefix = "Kelvane/3.1.5.0/";
// Callers size their buffers by HTTP_USER_AGENT_SIZE, 16 + 16 + 1 = 33 bytes, so a prefix of
// another length needs the header's constant changed with it.
static_assert(kAgentPrefix.size() + HTTP_USER_AGENT_MODEL_MAX + 1 == HTTP_USER_AGENT_SIZE);

struct user_agent_state {
  char text[HTTP_USER_AGENT_SIZE] = {};
  int length = 0;  // with the zero; 0 until built
  void reset() { *this = {}; }
};

user_agent_state ua_state;

// Back at length 0, the next cvbr_version_write reads the model again.
const zuk::StateReset reset_user_agent{"http_user_agent", [] { ua_state.reset(); }};

void build_agent() {
  std::memcpy(ua_state.text, kAgentPrefix.data(), kAgentPrefix.size());
  char model[HTTP_USER_AGENT_MODEL_MAX + 1] = {};
  // Without the model the prefix is sent alone.
  if (!common_read_var_text(var_scope_ref::system, "terminal.model", model)) model[0] = 0;
  const std::size_t n = strnlen(model, HTTP_USER_AGENT_MODEL_MAX);
  std::memcpy(ua_state.text + kAgentPrefix.size(), model, n);
  ua_state.text[kAgentPrefix.size() + n] = 0;
  // Counting the zero keeps this above 0 even without a model (16 + 0 + 1 = 17), which is what
  // stops cvbr_version_write from building the text on each call.
  ua_state.length = static_cast<int>(kAgentPrefix.size() + n + 1);
}

}  // namespace

int cvbr_version_write(char* buf) {
  if (ua_state.length == 0) build_agent();
  if (buf != nullptr) std::memcpy(buf, ua_state.text, static_cast<std::size_t>(ua_state.length));
  return ua_state.length;
}
