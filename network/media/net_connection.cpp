/*
 * Runs one network link through a replaceable table of wrapper functions. A connection goes
 * through three steps in fixed order: open_network builds the configuration and gets an id,
 * configure_ssl attaches certificates and perhaps the login digest, and connect_to starts the
 * link. The id and its `opened` flag live in one shared context that the later operations check
 * before they call the wrapper. A "down" asked for while the link is going up is only noted there,
 * and the periodic update carries it out later.
 */
#include "network/media/net_connection.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "network/media/istp.h"
#include "network/media/net_connection_state.h"
#include "utils/common/module_state.h"
#include "utils/common/progress_bar.h"
#include "utils/common/var_text_reader.h"

namespace zuk::media {

namespace {

// The entries are matched to NetworkOps by position, so their order must follow the order of its
// members.
constexpr NetworkOps kRealNetwork{NetworkOpen,    NetworkCheckCfg,         NetworkClose,
                                  NetworkSslConfig, NetworkConnect,        NetworkDisconnect,
                                  NetworkSend,    NetworkReceive,          NetworkGetStatus,
                                  NetworkGetResolvedHostIP, NetworkGetResolvedTermIP};

// The context and the table in use are reset together, so a test's double does not outlast a
// reset.
struct NetModule {
  NetConnCtx ctx;
  const NetworkOps* ops = &kRealNetwork;
  void reset() { *this = NetModule{}; }
};

// A local static is built at first use, so it is ready even when another file's static initialiser
// asks for it.
NetModule& net_module() {
  static NetModule module;
  return module;
}

// This reset only forgets the state: it does not close an id that is still open.
const zuk::StateReset reset_net_connection{"net_connection", [] { net_module().reset(); }};

}  // namespace

NetConnCtx& net_conn_ctx() { return net_module().ctx; }
const NetworkOps& network_ops() { return *net_module().ops; }

}  // namespace zuk::media

using zuk::media::net_conn_ctx;
using zuk::media::network_ops;

namespace {

// Indexed by the platform's link status.
constexpr std::array<const char*, 7> conn_state_strs = {"error",      "down",      "going up",      "up",
                                                        "connecting", "connected", "invalid_socket"};

constexpr const char* kUnknownAddress = "unknown";
constexpr int kDisconnectPending = 2;
// Starting size only; read_var doubles it as needed.
constexpr std::size_t kVarTextFirstRoom = 4096;

void progress_connecting() { progress_bar_refresh("cvbr.msg.connecting"); }
void progress_processing() { progress_bar_refresh("cvbr.msg.http_processing"); }

// The whole text: certificate bundles and keys run to many kilobytes, and a
// text the reader cut would reach TLS broken without a word. The reader cuts
// to fit, so a text that fills its room is read again with twice the room.
bool read_var(const char* name, std::string& out) {
  for (std::size_t room = kVarTextFirstRoom;; room *= 2) {
    std::string buf(room, '\0');
    if (!common_read_var_text(var_scope_ref::system, name, buf)) return false;
    const std::size_t length = buf.find('\0');
    // With room for 4096, a text of 4094 characters is taken as whole. One of 4095 fills the room
    // and may have been cut, so it is read again with 8192.
    if (length + 1 < room) {
      out.assign(buf, 0, length);
      return true;
    }
  }
}

// Leaves the context with an open network that fits the current variables. It can be called again
// before each connect, because a network that still fits is kept.
int open_network() {
  network_config cfg;
  if (const int rc = zuk::media::net_build_config(cfg); rc != 0) return rc;
  auto& ctx = net_conn_ctx();
  if (ctx.opened) {
    // 0 means the open network already matches this configuration, so its id stays. Otherwise it
    // is closed and opened anew.
    if (network_ops().check_cfg(ctx.id, &cfg) == 0) return 0;
    network_ops().close(ctx.id);
    // Cleared before the new open, so that a failed open leaves the context marked as not open and
    // the old id is not used again.
    ctx.opened = false;
    ctx.id = 0;
  }
  const int rc = network_ops().open(&cfg, &ctx.id);
  if (rc != 0) return rc;
  ctx.opened = true;
  return 0;
}

// The certificate texts are the caller's until NetworkSslConfig returns.
int configure_ssl(int init_flag) {
  auto& ctx = net_conn_ctx();
  // The settings are attached to an id, so open_network must have succeeded first.
  if (!ctx.opened) return NET_ERR_NOT_OPENED;
  std::string strict, ca, term_cert, pkey, pswd, timeout;
  if (!read_var("cvgw.certificate.strict", strict) || !read_var("cvgw.certificate", ca) ||
      !read_var("terminal.certificate", term_cert) || !read_var("terminal.privkey", pkey) ||
      !read_var("terminal.password", pswd)) {
    return NET_ERR_CONFIG_VAR;
  }
  nt_ssl_config cfg;
  std::memset(&cfg, 0, sizeof cfg);
  // Only the exact word "no" relaxes the host check; an empty or unknown text keeps it strict.
  cfg.host_cert_strict = strict == "no" ? 0 : 1;
  cfg.ca_cert = ca.c_str();
  cfg.ca_cert_len = static_cast<std::uint32_t>(ca.size());
  cfg.term_cert = term_cert.c_str();
  cfg.term_cert_len = static_cast<std::uint32_t>(term_cert.size());
  cfg.pkey = pkey.c_str();
  cfg.pkey_len = static_cast<std::uint32_t>(pkey.size());
  cfg.pswd = pswd.c_str();
  // The digest is added only when `init_flag` is 0.
  if (init_flag == 0) {
    // Refilled to full room on each call, because istp_prepare_digest cut the buffer to the
    // frame's length the last time. The buffer belongs to the context, so unlike the local texts
    // it outlives this call.
    ctx.digest.buffer.assign(zuk::media::kDigestRoom, 0);
    if (const int rc = istp_prepare_digest(&ctx.digest); rc != 0) return rc;
    cfg.digest = ctx.digest.buffer.data();
    cfg.digest_len = static_cast<std::uint32_t>(ctx.digest.size());
  }
  if (!read_var("cvgw.timeout", timeout)) return NET_ERR_CONFIG_VAR;
  std::uint32_t seconds = 0;
  std::from_chars(timeout.data(), timeout.data() + timeout.size(), seconds);
  // Passed on unscaled, while net_build_config multiplies the same variable by 100: "30" is 30
  // here and 3000 there.
  cfg.timeout = seconds;
  return network_ops().ssl_config(ctx.id, &cfg);
}

int connect_to(const char* ip, int port, nt_predial_mode pdial) {
  auto& ctx = net_conn_ctx();
  if (!ctx.opened) return NET_ERR_NOT_OPENED;
  const int rc = network_ops().connect(ctx.id, ip, static_cast<std::uint16_t>(port), pdial, progress_connecting);
  // Positive answers from the wrapper count as success; only negative ones are passed on as
  // errors.
  return rc < 0 ? rc : 0;
}

nt_status current_status() {
  const auto& ctx = net_conn_ctx();
  // Without an open network there is no id to ask about, so the answer is "down" with no wrapper
  // call.
  return ctx.opened ? network_ops().status(ctx.id) : NT_ST_DOWN;
}

}  // namespace

const NetworkOps* net_connection_set_network(const NetworkOps* ops) {
  auto& module = zuk::media::net_module();
  const NetworkOps* previous = module.ops;
  // The context is not touched: an id opened through the old table would be handed to the new one,
  // so swap tables while nothing is open.
  module.ops = ops != nullptr ? ops : &zuk::media::kRealNetwork;
  return previous;
}

int net_connection_connected(int mode, const char* ip, int port) {
  if (const int rc = open_network(); rc != 0) return rc;
  // The flag is the reverse of `mode`: mode 0 gives init flag 1, which leaves the digest out.
  if (const int rc = configure_ssl(mode == 0 ? 1 : 0); rc != 0) return rc;
  return connect_to(ip, port, NT_PDIAL_NO);
}

int net_connection_down(int strict) {
  auto& ctx = net_conn_ctx();
  if (!ctx.opened) return 0;
  const int rc = network_ops().disconnect(ctx.id, strict);
  // While the disconnect is pending, the id and the open flag are kept so that the caller can ask
  // again. Any other answer, errors included, closes the network and forgets the id.
  if (rc == kDisconnectPending) return rc;
  network_ops().close(ctx.id);
  ctx.id = 0;
  ctx.opened = false;
  return rc;
}

int net_send_data(BufferHolder* data) {
  const auto& ctx = net_conn_ctx();
  if (!ctx.opened || data == nullptr) return 0;
  return network_ops().send(ctx.id, data->buffer.data(), static_cast<std::uint32_t>(data->size()),
                            progress_processing);
}

// The caller sizes the buffer beforehand: its size is the most that can be received. On a negative
// answer the buffer keeps that size, so its length says nothing about received bytes.
int net_recv_data(BufferHolder* data) {
  const auto& ctx = net_conn_ctx();
  if (data == nullptr) return 0;
  if (!ctx.opened) {
    data->buffer.clear();  // nothing was received
    return 0;
  }
  std::uint32_t received = 0;
  const int rc = network_ops().receive(ctx.id, data->buffer.data(), static_cast<std::uint32_t>(data->size()),
                                       &received, progress_processing);
  if (rc < 0) return rc;
  // Bounded by the current size, because a larger count would make resize append zero bytes that
  // were not received.
  data->buffer.resize(std::min<std::size_t>(received, data->size()));
  return 0;
}

const char* net_connection_state_read() {
  const nt_status st = current_status();
  const auto index = static_cast<std::size_t>(st);
  // A negative status turns into a huge index in the cast, so it gives "error" like any other
  // value outside the table.
  return index < conn_state_strs.size() ? conn_state_strs[index] : conn_state_strs[NT_ST_ERROR];
}

int net_connection_state_write(const char* state) {
  if (state == nullptr || state[0] == '\0') return 0;
  const std::string_view word{state};
  auto& ctx = net_conn_ctx();
  if (word == conn_state_strs[NT_ST_DOWN]) {
    ctx.cust_conn = false;
    if (!ctx.opened) return 0;
    // A link on its way up is not disconnected here. The request is noted, and
    // net_conn_periodical_update drops the link once it is connected.
    if (network_ops().status(ctx.id) == NT_ST_GOING_UP) {
      ctx.predial_abort = true;
      return 0;
    }
    return net_connection_down(0);
  }
  const bool up = word == conn_state_strs[NT_ST_UP];
  if (!up && word != conn_state_strs[NT_ST_CONNECTED]) return NET_ERR_STATE_WORD;
  ctx.cust_conn = true;
  // A "down" is still waiting for the link to come up. Withdrawing it is enough, since the link is
  // already on its way, so nothing is opened or connected again.
  if (ctx.predial_abort) {
    ctx.predial_abort = false;
    return 0;
  }
  if (const int rc = open_network(); rc != 0) return rc;
  if (const int rc = configure_ssl(0); rc != 0) return rc;
  std::string ip, port_text;
  int port = 0;
  if (!read_var("cvgw.ip", ip) || !read_var("cvgw.port", port_text)) return NET_ERR_CONFIG_VAR;
  const auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  if (ec != std::errc{}) return NET_ERR_CONFIG_VAR;
  // "up" and "connected" take the same path and differ only in the predial mode given to the
  // wrapper.
  return connect_to(ip.c_str(), port, up ? NT_PDIAL_UP : NT_PDIAL_SOCKETS);
}

const char* net_get_cvgw_ip() {
  auto& ctx = net_conn_ctx();
  // The wrapper writes into the context, so the returned text is overwritten by the next
  // successful call. The field holds 16 characters and the terminator.
  if (ctx.opened && network_ops().host_ip(ctx.id, ctx.gw_ip) == 0) return ctx.gw_ip;
  return kUnknownAddress;
}

const char* net_get_local_ip() {
  auto& ctx = net_conn_ctx();
  if (ctx.opened && network_ops().term_ip(ctx.id, ctx.br_ip) == 0) return ctx.br_ip;
  return kUnknownAddress;
}

// Does nothing unless net_connection_state_write has left a "down" waiting.
void net_conn_periodical_update() {
  auto& ctx = net_conn_ctx();
  if (!ctx.predial_abort) return;
  const nt_status st = current_status();
  if (ctx.opened && st > NT_ST_DOWN) {
    // Keeps waiting through going up, up and connecting; only a connected link is dropped.
    if (st != NT_ST_CONNECTED) return;
    ctx.predial_abort = false;
    ctx.cust_conn = false;
    net_connection_down(1);
    return;
  }
  // The link failed or went down by itself, so there is nothing left to drop and the request ends.
  ctx.predial_abort = false;
}
