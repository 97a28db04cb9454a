// The connection state and addresses. The network wrapper that opens the
// link is not part of the browser yet, so the network never opens: the link
// stays "down", its addresses "unknown", and asking for it to come up fails
// with -33401.
#include "network/media/net_connection.h"

#include <array>
#include <string_view>

namespace {

// Indexed by the platform's link status.
constexpr std::array<const char*, 7> conn_state_strs = {"error",      "down",      "going up",      "up",
                                                        "connecting", "connected", "invalid_socket"};
constexpr std::size_t kStatusDown = 1;

constexpr const char* kUnknownAddress = "unknown";

}  // namespace

const char* net_connection_state_read() {
  return conn_state_strs[kStatusDown];
}

int net_connection_state_write(const char* state) {
  if (state == nullptr || state[0] == '\0') return 0;
  const std::string_view word{state};
  if (word == "down") return 0;  // not open: nothing to bring down
  if (word != "up" && word != "connected") return NET_ERR_STATE_WORD;
  return NET_ERR_NOT_OPENED;
}

const char* net_get_cvgw_ip() {
  return kUnknownAddress;
}

const char* net_get_local_ip() {
  return kUnknownAddress;
}
