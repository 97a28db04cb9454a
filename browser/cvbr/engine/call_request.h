// The request of a call: a message of the calling service to the target,
// with the screen's arguments, in an exchange block that leaves the room
// for the reply after it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platforms/terminal/inter_app/inter_app.h"
#include "utils/common/result.h"

struct CallScrProps;
struct tml_scope;

// The request's size limit N starts here and doubles while the message does
// not fit, up to the last.
inline constexpr uint32_t CALL_REQUEST_FIRST = 8192;
inline constexpr uint32_t CALL_REQUEST_LAST = 65536;

// An exchange block of 2 x N + 12 bytes: the request in its first
// `buffs.size_in` bytes (at most N), the reply's room in the next
// `buffs.size_out`, which together make 2 x N.
struct call_exchange {
  std::unique_ptr<char[]> block;
  app_inout_buffs buffs;
};

struct call_request_fields {
  std::string_view target;    // the interface's address, or the plug-in's name
  std::string_view source;    // the calling service's name
  std::string_view password;  // hashed with `rnd` into the header
  uint32_t rnd = 0;
};

// The request with the header of `fields` and `props`' display control, then
// every argument of `props` evaluated in `scope`. -32610 for an argument that
// cannot be evaluated, -32649 when the arguments do not fit the largest
// block, -32622 for another failure of the message's writers.
zuk::Result<call_exchange> call_build_request(const CallScrProps& props, tml_scope* scope,
                                              const call_request_fields& fields);
