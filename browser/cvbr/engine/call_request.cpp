#include "browser/cvbr/engine/call_request.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/outside_calls.h"
#include "browser/rnm/rnm_scrprops.h"
#include "utils/cvmsg/iomsg311.h"
#include "varlib/logic/valref.h"

namespace {

// Beyond the two halves, as the terminal's transport sizes its blocks.
constexpr uint32_t kBlockSlack = 12;

struct call_argument {
  std::string id;
  std::string value;
};

ia5_str ia5_of(std::string_view s) {
  return {s.data(), static_cast<int32_t>(s.size())};
}

// Evaluated once: a script in an argument runs once however often the
// message is written.
zuk::Result<std::vector<call_argument>> evaluate_arguments(const CallScrProps& props, tml_scope* scope) {
  std::vector<call_argument> args;
  const int count = std::clamp(props.num_args, 0, CALL_MAX_PARAMS);
  for (int i = 0; i < count; ++i) {
    auto value = VarlibValref(&props.args[i].val, scope);
    if (!value) return zuk::Error{CVBR_ERR_VARLIB};
    args.push_back({std::string(props.args[i].id), value->str()});
  }
  return args;
}

// The request in a block of limit `n`: the block, an empty one (no block)
// when the message does not fit, or -32622.
zuk::Result<call_exchange> write_request(uint32_t n, const iomsg_header& hdr, const std::vector<call_argument>& args) {
  call_exchange ex{std::make_unique<char[]>(2 * static_cast<std::size_t>(n) + kBlockSlack), {}};
  char* buff = ex.block.get();
  const int size = static_cast<int>(n);
  int at = outside().request_header(&hdr, buff, size);
  if (at == IOMSG_ERR_NO_ROOM) return call_exchange{};
  if (at < 0) return zuk::Error{CVBR_ERR_PLUGIN};
  for (const call_argument& a : args) {
    const int written = iomsg_add_param(buff, a.id.c_str(), a.value.c_str(), buff + at, size - at);
    if (written == IOMSG_ERR_NO_ROOM) return call_exchange{};
    if (written < 0) return zuk::Error{CVBR_ERR_PLUGIN};
    at += written;
  }
  ex.buffs = {static_cast<uint32_t>(at), 2 * n - static_cast<uint32_t>(at), buff};
  return ex;
}

}  // namespace

zuk::Result<call_exchange> call_build_request(const CallScrProps& props, tml_scope* scope,
                                              const call_request_fields& fields) {
  auto args = evaluate_arguments(props, scope);
  if (!args) return zuk::Error{args.error()};
  iomsg_header hdr{};
  hdr.tgt = ia5_of(fields.target);
  hdr.src = ia5_of(fields.source);
  hdr.psswd_hash = ia5_of(fields.password);
  hdr.disp_ctrl = props.disp_ctrl;
  hdr.rnd = fields.rnd;
  for (uint32_t n = CALL_REQUEST_FIRST; n <= CALL_REQUEST_LAST; n *= 2) {
    auto ex = write_request(n, hdr, *args);
    if (!ex || ex->block != nullptr) return ex;
  }
  return zuk::Error{CVBR_ERR_VAS_MSG_SIZE};
}
