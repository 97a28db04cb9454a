// The exchange with the platform's communication plug-in: its name, then a
// connect or disconnect request.
#include <algorithm>
#include <cstring>

#include "platforms/simulator/simulation/api/gma.h"
#include "platforms/terminal/network/gcl_media.h"
#include "utils/common/byte_order.h"
#include "utils/common/module_state.h"
#include "utils/common/pw_error_codes.h"

namespace {

constexpr std::size_t kPgNameSize = 19;

constexpr PgChannelOps kPlatformPg{gmaPgMsgOpenComm, gmaPgMsgCloseComm, gmaPgMsgSendMsg, gmaPgMsgReceiveMsg};

struct PgState {
  char name[kPgNameSize] = {};  // empty until first asked for
  const PgChannelOps* ops = &kPlatformPg;
  void reset() { *this = PgState{}; }
};

PgState& pg_state() {
  static PgState state;
  return state;
}

const zuk::StateReset reset_pg{"gcl_plugin", [] { pg_state().reset(); }};

constexpr std::uint32_t kNoTimeLimit = 0xFFFFFFFF;
constexpr std::size_t kNameQuerySize = 12;
constexpr std::size_t kConnectRequestSize = 16;
constexpr std::size_t kReplyStatusAt = GMA_STRUCT_HEADER_SIZE;

// The 8-byte header as the platform lays it out.
void write_header(std::span<std::uint8_t> out, std::uint32_t id, std::uint16_t length) {
  gmaStructHeader_t h{};
  gmaMsgGenerateHeader(&h, id, length);
  zuk::le::write32(out, 0, h.id);
  zuk::le::write16(out, 4, h.length);
  out[6] = h.logicalApp;
  out[7] = h.rfu;
}

// Closes the channel however the exchange ends.
class PgChannel {
 public:
  explicit PgChannel(const char* plugin) : ok_(pg_state().ops->open(plugin, &handle_) == 0) {}
  ~PgChannel() {
    if (ok_) pg_state().ops->close(handle_);
  }
  PgChannel(const PgChannel&) = delete;
  PgChannel& operator=(const PgChannel&) = delete;

  bool ok() const { return ok_; }
  // The reply to `message`: its header and the bytes the header announces,
  // within `room` (the platform's record of that reply) and within the
  // length the channel reports when it reports one (the simulated channel
  // does not). Empty when the send or the receive failed, or when the header
  // claims more than that: the bytes behind it are not the reply's.
  std::span<const std::uint8_t> exchange(std::span<const std::uint8_t> message, std::size_t room) {
    if (pg_state().ops->send(handle_, message.data(), static_cast<std::uint16_t>(message.size())) != 0) return {};
    std::uint8_t* reply = nullptr;
    std::uint16_t length = 0;
    if (pg_state().ops->receive(&handle_, &reply, &length, kNoTimeLimit) != 0 || reply == nullptr) return {};
    if (length != 0) room = std::min<std::size_t>(room, length);
    if (room < GMA_STRUCT_HEADER_SIZE) return {};
    const std::size_t whole = GMA_STRUCT_HEADER_SIZE + zuk::le::read16(std::span{reply, GMA_STRUCT_HEADER_SIZE}, 4);
    if (whole > room) return {};
    return {reply, whole};
  }

 private:
  std::uint32_t handle_ = 0;
  bool ok_;
};

}  // namespace

const PgChannelOps* gcl_pg_set_channel(const PgChannelOps* ops) {
  const PgChannelOps* previous = pg_state().ops;
  pg_state().ops = ops != nullptr ? ops : &kPlatformPg;
  return previous;
}

int gcl_pg_name_get(char* name) {
  std::memset(name, 0, kPgNameSize);
  PgChannel channel{"commPg"};
  if (!channel.ok()) return PG_ERR_NOT_FOUND;
  std::uint8_t query[kNameQuerySize] = {};
  write_header(query, GMA_PG_NAME_REQUEST, static_cast<std::uint16_t>(kNameQuerySize - GMA_STRUCT_HEADER_SIZE));
  zuk::le::write32(query, GMA_STRUCT_HEADER_SIZE, 1);
  const auto reply = channel.exchange(query, GEN_PLUGIN_COMM_PG_NAME_SIZE);
  if (reply.size() <= kReplyStatusAt || zuk::le::read32(reply, 0) != GMA_PG_NAME_REPLY ||
      reply[kReplyStatusAt] != 0) {
    return PG_ERR_NOT_FOUND;
  }
  // A shorter reply ends the name early; the rest stays zero.
  const auto text = reply.subspan(kReplyStatusAt + 1);
  std::memcpy(name, text.data(), std::min(text.size(), kPgNameSize - 1));
  return 0;
}

int gcl_pg_request_send(const char* pg_name, std::uint32_t action, std::uint32_t timeout) {
  PgChannel channel{pg_name};
  if (!channel.ok()) return PG_ERR_NOT_FOUND;
  std::uint8_t request[kConnectRequestSize] = {};
  write_header(request, GMA_START_CONNECT_REQUEST,
               static_cast<std::uint16_t>(kConnectRequestSize - GMA_STRUCT_HEADER_SIZE));
  zuk::le::write32(request, 8, action);
  zuk::le::write32(request, 12, timeout);
  const auto reply = channel.exchange(request, GMA_MSG_START_CONNECT_REPLY_SIZE);
  if (reply.size() < GMA_MSG_START_CONNECT_REPLY_SIZE) return PG_ERR_FAILED;
  switch (zuk::le::read32(reply, kReplyStatusAt)) {
    case 3:
      return PG_ERR_CONFIG;
    case 1:
    case 2:
    case 6:
    case 7:
      return 0;
    default:
      return PG_ERR_FAILED;
  }
}

int gcl_pg_connect(std::uint32_t timeout) {
  auto& s = pg_state();
  if (s.name[0] == '\0') {
    if (const int rc = gcl_pg_name_get(s.name); rc != 0) return rc;
  }
  return gcl_pg_request_send(s.name, 1, timeout);
}

int gcl_pg_disconnect(std::uint32_t timeout) {
  const auto& s = pg_state();
  return s.name[0] != '\0' ? gcl_pg_request_send(s.name, 2, timeout) : 0;
}

std::int16_t socket_predial(gclConfig_t* cfg) {
  std::int16_t err = 0;
  switch (gcl_pg_connect(cfg->connectTimeout)) {
    case 0:
      err = gclSockPreDial(cfg);
      if (err == 0) return 0;
      break;
    case PG_ERR_FAILED:
      err = -14855;
      break;
    case PG_ERR_CONFIG:
      err = -14854;
      break;
    case PG_ERR_NOT_FOUND:
      err = -14852;
      break;
    default:
      err = -14871;
      break;
  }
  gclSetError(err);
  return err;
}

std::int16_t socket_hangup(gclConfig_t* cfg) {
  const std::int16_t rc = gclSockHangUp(cfg);
  gcl_pg_disconnect(6000);
  return rc;
}
