// The network wrapper's operations over the connection manager.
#include "platforms/terminal/network/network.h"

#include <arpa/inet.h>

#include <cstring>

#include "platforms/simulator/simulation/api/gma.h"
#include "platforms/simulator/simulation/api/net.h"
#include "platforms/terminal/network/gcl_connection.h"
#include "utils/common/pw_error_codes.h"

namespace {

// Positive, so a differing configuration stays distinct from the negative error codes.
constexpr int kCfgChanged = 3;
constexpr int kNetErrResolve = -33402;  // the connection's "unsupported" code, as the manager reports it

// Reduces a key wait result to what the send and receive loops test: 0 to go on, anything else to
// stop. 1 and 2 become the cancel and time-out codes, a negative code passes through, and another
// positive value such as 3 counts as 0.
int key_wait_verdict(int rc) {
  if (rc == 1) return NT_ERR_KEYWAIT_CANCEL;
  if (rc == 2) return NT_ERR_KEYWAIT_TIMEOUT;
  return rc < 0 ? rc : 0;
}

void copy_holder(BufferHolder& out, const char* data, std::uint32_t len) {
  if (data == nullptr || len == 0) {
    buffer_holder_free(out);
    return;
  }
  out.buffer.assign(data, data + len);
}

// A text field is replaced only when it changed.
void safe_field_copy(BufferHolder& out, const char* data, std::uint32_t len) {
  // Sizes are compared first so that memcmp reads only bytes both sides have, and a length of 0
  // skips it altogether.
  if (out.size() == len && (len == 0 || std::memcmp(out.buffer.data(), data, len) == 0)) return;
  copy_holder(out, data, len);
}

}  // namespace

const network_config& gcl_browser_network_config() { return gcl_manager().g_network_config; }

// Brings no link up; it stores the configuration and derives the persistence and transport from it
// for later calls. A null cfg keeps the stored configuration and derives them again.
int NetworkOpen(const network_config* cfg, std::uint32_t* id) {
  auto& m = gcl_manager();
  // The raw copy includes padding and unused union bytes, which NetworkCheckCfg compares too;
  // copying field by field could make equal configurations look different.
  if (cfg != nullptr) std::memcpy(&m.g_network_config, cfg, sizeof *cfg);
  m.g_persistent_connection = m.g_network_config.persis;
  m.g_ssl_socket.security = m.g_network_config.ssl;
  // Only bit 0 decides: an ssl value of 1 or 3 picks TLS, 0 or 2 the plain socket.
  m.g_ssl_socket.transport = (m.g_ssl_socket.security & 1) != 0 ? m.tls : m.plain;
  if (id != nullptr) *id = NETWORK_ID;
  return 0;
}

int NetworkCheckCfg(std::uint32_t, const network_config* cfg) {
  if (cfg == nullptr) return kCfgChanged;
  return std::memcmp(cfg, &gcl_manager().g_network_config, sizeof *cfg) == 0 ? 0 : kCfgChanged;
}

// The strict flag makes the target CONNECTION_DOWN whatever persistence is configured.
int NetworkClose(std::uint32_t id) { return NetworkDisconnect(id, 1); }

int NetworkSslConfig(std::uint32_t, const nt_ssl_config* cfg) {
  // A transition still under way is finished before the settings change; if that fails, they are
  // left as they were.
  if (const int rc = gcl_finish_transition(); rc != 0) return rc;
  ssl_config& c = gcl_manager().g_ssl_socket.config;
  if (cfg == nullptr) {
    // A null cfg clears the stored settings and still reports a parameter error. The address and
    // port live in the same struct and go too, until NetworkConnect sets them again.
    c = ssl_config{};
    return NT_ERR_PARAM;
  }
  try {
    c.flags = cfg->host_cert_strict != 0 ? 1 : 0;
    safe_field_copy(c.ca_cert, cfg->ca_cert, cfg->ca_cert_len);
    safe_field_copy(c.term_cert, cfg->term_cert, cfg->term_cert_len);
    safe_field_copy(c.pkey, cfg->pkey, cfg->pkey_len);
    c.pswd = cfg->pswd != nullptr ? cfg->pswd : "";
    safe_field_copy(c.digest, reinterpret_cast<const char*>(cfg->digest), cfg->digest_len);
    c.timeout = cfg->timeout;
  } catch (const std::bad_alloc&) {
    // Memory may run out between two fields, so everything is cleared rather than leaving a mix of
    // old and new settings.
    c = ssl_config{};
    return NT_ERR_MEM;
  }
  return 0;
}

int NetworkConnect(std::uint32_t, const char* ip, std::uint16_t port, nt_predial_mode, nt_progress_fn progress) {
  auto& m = gcl_manager();
  m.progress = progress;
  m.g_ssl_socket.config.ip = ip != nullptr ? ip : "";
  m.g_ssl_socket.config.port = port;
  int rc = 0;
  if (gcl_connection_state_get() == CONNECTION_CONNECTED) {
    const ssl_transport* t = m.g_ssl_socket.transport;
    // An open connection whose socket still passes the check is reused as it is; otherwise the
    // retry call comes before the normal climb to CONNECTED.
    if (t != nullptr && t->ssl_check_socket() == 0) return 0;
    gcl_connection_socket_retry();
  }
  rc = gcl_connection_do(CONNECTION_CONNECTED);
  if (rc == 0) rc = gcl_finish_transition();
  key_wait_stop();
  // A zero code alone is not success: the state must really have arrived at CONNECTED.
  if (rc == 0 && gcl_connection_state_get() != CONNECTION_CONNECTED) rc = NT_ERR;
  // The manager's recorded error replaces the general code, but only after a failure, so an old
  // last_error cannot spoil a good connect.
  if (rc != 0 && m.last_error != 0) return m.last_error;
  return rc;
}

// Non-strict calls go down only as far as the persistence allows: NT_PERSIS_SOCKETS keeps the
// connection, NT_PERSIS_UP stops at the raised link, and NT_PERSIS_NO goes fully down.
int NetworkDisconnect(std::uint32_t, int strict) {
  auto& m = gcl_manager();
  connection_state target = CONNECTION_DOWN;
  if (strict == 0) {
    if (m.g_persistent_connection == NT_PERSIS_SOCKETS) target = CONNECTION_CONNECTED;
    if (m.g_persistent_connection == NT_PERSIS_UP) target = CONNECTION_UP;
  }
  if (gcl_connection_state_get() == target) return 0;
  int rc = gcl_connection_do(target);
  if (rc == 0 && gcl_is_progress() != 0) rc = gcl_finish_transition();
  return rc;
}

int NetworkSend(std::uint32_t, const std::uint8_t* data, std::uint32_t size, nt_progress_fn progress) {
  auto& m = gcl_manager();
  const ssl_transport* t = m.g_ssl_socket.transport;
  // Refused before the key wait starts, so this early return owes no key_wait_stop.
  if (t == nullptr || m.g_ssl_socket.ssl_close == nullptr) return NT_ERR;
  m.progress = progress;
  int rc = key_wait_verdict(key_wait_start(m.g_ssl_socket.config.timeout));
  std::uint32_t sent = 0;
  while (rc == 0 && sent < size) {
    BufferHolder piece;
    // Each pass copies the whole unsent tail: if 1000 of 1500 bytes went out, the next piece holds
    // the last 500.
    piece.buffer.assign(data + sent, data + size);
    const int n = t->ssl_send(&piece);
    if (n < 0) {
      rc = n;
      break;
    }
    // A transport that reports no count sent the whole piece.
    sent += n == 0 ? static_cast<std::uint32_t>(piece.size()) : static_cast<std::uint32_t>(n);
    // Asked only while bytes remain, so a STOP arriving after the last byte does not turn a
    // finished send into a failure.
    if (sent < size) rc = key_wait_verdict(key_wait_check(progress));
  }
  key_wait_stop();
  return rc;
}

// Keeps reading until the buffer holds size bytes or a code stops it. A shorter reply therefore
// ends with a nonzero code, and the caller finds the bytes that did arrive counted in *received.
int NetworkReceive(std::uint32_t, std::uint8_t* buffer, std::uint32_t size, std::uint32_t* received,
                   nt_progress_fn progress) {
  auto& m = gcl_manager();
  if (received != nullptr) *received = 0;
  const ssl_transport* t = m.g_ssl_socket.transport;
  if (t == nullptr || m.g_ssl_socket.ssl_close == nullptr) return NT_ERR;
  m.progress = progress;
  int rc = key_wait_verdict(key_wait_start(m.g_ssl_socket.config.timeout));
  std::uint32_t got = 0;
  // Each pass either reads or ends on the key wait's time-out or STOP.
  while (rc == 0 && got < size) {
    BufferHolder piece;
    piece.buffer.resize(size - got);
    const int n = t->ssl_recv(&piece);
    if (n < 0) {
      rc = n;
      break;
    }
    // The bytes are counted by the piece's size, not by n, and capped to the room left so the copy
    // cannot run past the caller's buffer.
    const std::size_t count = std::min<std::size_t>(piece.size(), size - got);
    if (count != 0) std::memcpy(buffer + got, piece.buffer.data(), count);
    got += static_cast<std::uint32_t>(count);
    if (got < size) rc = key_wait_verdict(key_wait_check(progress));
  }
  key_wait_stop();
  if (received != nullptr) *received = got;
  return rc;
}

nt_status NetworkGetStatus(std::uint32_t) {
  switch (gcl_connection_state_get()) {
    case CONNECTION_ERROR:
      return NT_ST_ERROR;
    case CONNECTION_DOWN:
      return NT_ST_DOWN;
    case CONNECTION_GOING_UP:
      return NT_ST_GOING_UP;
    case CONNECTION_UP:
      return NT_ST_UP;
    case CONNECTION_CONNECTING:
      return NT_ST_CONNECTING;
    case CONNECTION_CONNECTED:
    default: {
      // The recorded state does not show a socket that has since died, so the socket itself is
      // probed before CONNECTED is reported.
      const ssl_transport* t = gcl_manager().g_ssl_socket.transport;
      return t != nullptr && t->ssl_check_socket() == 0 ? NT_ST_CONNECTED : NT_ST_SOCKET_INVALID;
    }
  }
}

int NetworkGetResolvedHostIP(std::uint32_t, char* out) {
  // strncpy adds no NUL when 16 characters are copied, hence the explicit one; out needs room for
  // 17 bytes.
  std::strncpy(out, gcl_get_ip_resolved(), 16);
  out[16] = '\0';
  return 0;
}

int NetworkGetResolvedTermIP(std::uint32_t, char* out) {
  std::strncpy(out, gcl_get_term_ip_resolved(), 16);
  out[16] = '\0';
  return 0;
}

// Scales 0..31 to per cent, with 0.5 added so the cast rounds: 31 gives 100, and 16 gives 51.6, so
// 52. 99 means the level is not known.
int radio_level_percent(std::uint8_t level) {
  if (level == 99) return 0x7FFFFFFF;
  return static_cast<int>(level / 31.0 * 100 + 0.5);
}

int NetworkRadioStrength() {
  constexpr int kUnknown = 0x7FFFFFFF;
  auto& m = gcl_manager();
  // Once set below, no_sim makes later calls answer "not known" without asking the library again.
  if (m.no_sim) return kUnknown;
  std::uint8_t level = 0, gprs = 0;
  if (gmaInqGsmSignLevel(&level, &gprs) == 0) {
    gmaInqGsmSignUpdate();
    return radio_level_percent(level);
  }
  std::int16_t gprs_error = 0, gsm_error = 0;
  // The error arrives as a signed 16-bit number, where 65533 is held as -3; without the cast the
  // comparison could never be true.
  if (gmaInqGsmLastErrors(&gprs_error, &gsm_error) == 0 && static_cast<std::uint16_t>(gsm_error) == 65533) {
    m.no_sim = true;
  }
  return kUnknown;
}

// Expects the address in network byte order, as s_addr holds it. str needs 16 bytes for the
// longest dotted form with its NUL.
void ip2str(std::uint32_t ip, char* str) {
  if (ip == 0) {
    std::strcpy(str, "unknown");
    return;
  }
  in_addr a{};
  a.s_addr = ip;
  inet_ntoa_f(a, str);
}

// Tries the dotted form first, so a numeric address needs no DNS query. The result is in network
// byte order; a failed look-up sets it to 0.
int gcl_media_ip_resolve(const char* addr, std::uint32_t* ip) {
  if (addr == nullptr || ip == nullptr) return kNetErrResolve;
  in_addr a{};
  if (inet_aton_f(addr, &a) == 1) {
    *ip = a.s_addr;
    return 0;
  }
  netIpAddr_t found = 0;
  if (dnsGetHostByName(addr, &found) != 0) {
    *ip = 0;
    return kNetErrResolve;
  }
  *ip = found;
  return 0;
}

std::uint32_t NetworkHton32(std::uint32_t v) { return htonl(v); }
std::uint16_t NetworkHton16(std::uint16_t v) { return htons(v); }
std::uint32_t NetworkNtoh32(std::uint32_t v) { return ntohl(v); }
std::uint16_t NetworkNtoh16(std::uint16_t v) { return ntohs(v); }
