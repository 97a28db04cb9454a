// The communication layer on the desktop.
#include <arpa/inet.h>

#include <cstring>

#include "platforms/simulator/simulation/gcl_state.h"
#include "utils/common/byte_order.h"
#include "utils/common/module_state.h"

namespace zuk::sim {

// The static inside the function is built on the first call, so code running during static
// initialisation can use it too.
GclState& gcl_state() {
  static GclState state;
  return state;
}

namespace {

const zuk::StateReset reset_gcl{"gcl", [] { gcl_state().reset(); }};

constexpr std::int16_t kConnected = 2;

std::int16_t gcl_medium_send_stub(gclConfig_t*) { return 0; }
std::int16_t gcl_medium_receive_stub(gclConfig_t*) { return 0; }

// One medium's connection type and the size in bytes of its extra block. The copy in gcl_record is
// not bounds-checked, so 4 * word + 4 must not exceed extra_size: word 60 of kPPP covers bytes 240
// to 243 of 436.
struct MediumShape {
  std::uint8_t type;
  std::size_t extra_size;
  int address_words[3];  // 32-bit indexes set to 127.0.0.1, -1 for none
};

constexpr MediumShape kPPP{GCL_TYPE_PPP, 436, {58, 59, 60}};
constexpr MediumShape kPPPCom{GCL_TYPE_PPP_COM, 308, {58, 59, 60}};
constexpr MediumShape kEth{GCL_TYPE_ETH, 284, {54, 56, 57}};
constexpr MediumShape kGPRS{GCL_TYPE_GPRS, 444, {58, 59, 60}};
constexpr MediumShape kSock{GCL_TYPE_SOCK, 96, {-1, -1, -1}};

// A template because the media structs are separate types that share only these field names. It
// replaces the whole recorded connection, but neither hangs up an earlier one nor touches `state`
// and `error`.
template <typename Media>
std::int16_t gcl_record(const MediumShape& shape, const Media* media, const gclFunctionList_t* functions,
                        std::uint32_t user_length, const std::uint8_t* user_data) {
  GclState& s = gcl_state();
  // Resizing may move the storage, so the config's pointers are taken again further down, once
  // both vectors have their final contents.
  s.extra.assign(shape.extra_size, 0);
  s.user_data.clear();
  // The bytes are copied, so the caller's buffer need not outlive the call. A null pointer or a
  // zero length leaves the vector empty.
  if (user_data != nullptr && user_length != 0) s.user_data.assign(user_data, user_data + user_length);
  // The link's negotiated address, which the media read back.
  const std::uint32_t loopback = htonl(INADDR_LOOPBACK);
  for (const int word : shape.address_words) {
    if (word >= 0) std::memcpy(s.extra.data() + 4 * word, &loopback, 4);
  }
  gclConfig_t& c = s.config;
  // Starting from zeros gives a null `media` no retries and zero timeouts, and null `functions` no
  // callbacks, which gcl_call then treats as successful steps.
  c = gclConfig_t{};
  if (media != nullptr) {
    c.connectionId = media->connectionId;
    c.retries = media->retries;
    c.connectTimeout = media->connectTimeout;
    c.retryDelay = media->retryDelay;
    c.communicationTimeout = media->communicationTimeout;
    c.loginTimeout = media->loginTimeout;
  }
  c.connectionType = shape.type;
  c.retryCount = 1;
  c.extraDataLength = static_cast<std::uint32_t>(s.extra.size());
  c.extraData = s.extra.data();
  c.userDataLength = static_cast<std::uint32_t>(s.user_data.size());
  c.userData = s.user_data.empty() ? nullptr : s.user_data.data();
  if (functions != nullptr) {
    c.predial = functions->predial;
    c.dial = functions->dial;
    c.retry = functions->retry;
    c.connect = functions->connect;
    c.login = functions->login;
    c.error = functions->error;
    c.hangup = functions->hangup;
    c.send = functions->send;
    c.recv = functions->recv;
  }
  c.apiSend = gcl_medium_send_stub;
  c.apiReceive = gcl_medium_receive_stub;
  // From here gclStartConnection accepts the configuration, until gclStop withdraws it.
  s.inited = true;
  return 0;
}

// A missing callback counts as a step that succeeds.
std::int16_t gcl_call(gclFunction_t fn) { return fn != nullptr ? fn(&gcl_state().config) : 0; }

}  // namespace

}  // namespace zuk::sim

using zuk::sim::gcl_state;

// The setters differ only in the shape they pass; `n` and `u` are the length and start of the
// application's own data.
std::int16_t gclPPPSet(const gclPPP_t* m, const gclFunctionList_t* f, std::uint32_t n, const std::uint8_t* u) {
  return zuk::sim::gcl_record(zuk::sim::kPPP, m, f, n, u);
}
std::int16_t gclPPPComSet(const gclPPPCom_t* m, const gclFunctionList_t* f, std::uint32_t n, const std::uint8_t* u) {
  return zuk::sim::gcl_record(zuk::sim::kPPPCom, m, f, n, u);
}
std::int16_t gclEthSet(const gclEth_t* m, const gclFunctionList_t* f, std::uint32_t n, const std::uint8_t* u) {
  return zuk::sim::gcl_record(zuk::sim::kEth, m, f, n, u);
}
std::int16_t gclGPRSSet(const gclGPRS_t* m, const gclFunctionList_t* f, std::uint32_t n, const std::uint8_t* u) {
  return zuk::sim::gcl_record(zuk::sim::kGPRS, m, f, n, u);
}
std::int16_t gclSockSet(const gclSock_t* m, const gclFunctionList_t* f, std::uint32_t n, const std::uint8_t* u) {
  return zuk::sim::gcl_record(zuk::sim::kSock, m, f, n, u);
}

// Runs the callbacks in order until one attempt gets through all of them. The first non-zero
// result ends an attempt, and retries = 2 allows three attempts in all.
std::int16_t gclStartConnection() {
  auto& s = gcl_state();
  if (!s.inited) return GCL_ERR_CONFIG;
  // Drops a message left from before, so only one posted while this call runs can stop the
  // retries.
  s.error = 0;
  s.state = 0;
  // A reference, not a copy: callbacks receive the same config. The step list is read afresh for
  // each attempt, while the number of attempts is fixed before the first.
  const gclConfig_t& c = s.config;
  const int attempts = c.retries + 1;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    const gclFunction_t steps[] = {c.predial, c.dial, c.connect, c.login};
    bool failed = false;
    for (const gclFunction_t step : steps) {
      if (zuk::sim::gcl_call(step) != 0) {
        failed = true;
        break;
      }
    }
    if (!failed) {
      s.state = zuk::sim::kConnected;
      return 0;
    }
    // The error callback can end the retries by posting GCL_MSG_STOP. The message is examined
    // after the hang-up, so a stopped connection has been hung up as well.
    zuk::sim::gcl_call(c.error);
    gclHangup();
    if (s.error == GCL_MSG_STOP) break;
  }
  return GCL_ERR_NO_CONNECTION;
}

// Runs just the application's callback and passes on its result; `state` and `inited` stay as they
// are.
std::int16_t gclHangup() { return zuk::sim::gcl_call(gcl_state().config.hangup); }

// Clearing `inited` makes a second stop do nothing and a new start need another setter call. The
// config itself is kept, so gclReadLastConnection still finds it.
std::int16_t gclStop() {
  auto& s = gcl_state();
  if (s.inited) {
    gclHangup();
    s.state = 0;
    s.inited = false;
  }
  return 0;
}

// Returns the state to idle without hanging up or dropping the configuration, so the connection
// can be started again.
std::int16_t gclReset() {
  gcl_state().state = 0;
  return 0;
}

std::int16_t gclTaskGetState() { return gcl_state().state; }

// A non-null extraData shows that a setter has run, since every shape has a non-zero size. The
// copy is shallow: its data pointers still lead into the shared vectors, and the next setter call
// may invalidate them.
std::int16_t gclReadLastConnection(gclConfig_t* config) {
  const auto& s = gcl_state();
  if (s.config.extraData == nullptr || config == nullptr) return GCL_ERR_CONFIG;
  *config = s.config;
  return 0;
}

// There is a single slot, so a later message overwrites an earlier one. gclStartConnection looks
// at it only after a failed attempt.
std::int16_t gclPostMessage(std::uint16_t code) {
  gcl_state().error = code;
  return 0;
}

std::int16_t gclClearMessages() {
  gcl_state().error = 0;
  return 0;
}

std::int16_t gclGetNumConnections() { return 1; }
bool gclTaskIsAlive() { return true; }
bool gclPendingHangup() { return false; }
