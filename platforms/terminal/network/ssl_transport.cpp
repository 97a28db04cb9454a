/*
 * Carries the terminal's traffic to a gateway over TLS or a plain TCP socket, with each kind
 * offered as a table of functions. Both kinds keep their state in one global record, so there is
 * at most one connection of each, and opening again shuts the previous one down. An open connects
 * the socket and sets its options, and for TLS also reads the keys and makes the session; sends
 * and receives then work in pieces. A TLS close may leave the keys and a session identifier in the
 * record, which the next open uses to resume.
 */
#include "platforms/terminal/network/ssl_transport.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>

#include "platforms/terminal/network/ssl_conn.h"
#include "platforms/terminal/network/ssl_socket.h"
#include "platforms/terminal/network/ssl_validator.h"
#include "utils/common/errors.h"
#include "utils/common/module_state.h"
#include "utils/common/pw_error_codes.h"
#include "utils/tracelog/tracelog.h"

namespace {

// The most handed to the layer below in one step: a buffer of 25000 bytes goes out as 10240, 10240
// and 4520.
constexpr std::size_t kPiece = 10240;
constexpr std::uint64_t kResumeLimit = 0x200000;

const zuk::StateReset reset_ssl_transport{"ssl_transport", [] { ssl_transport_state().reset(); }};

std::string_view text_of(const BufferHolder& b) {
  return {reinterpret_cast<const char*>(b.buffer.data()), b.buffer.size()};
}

// An address already resolved wins over the text. inet_pton looks up no host names, so the text
// has to be a dotted IPv4 address; anything else gives 0.
std::uint32_t address_of(const ssl_config& cfg) {
  if (cfg.resolved != 0) return cfg.resolved;
  in_addr a{};
  return ::inet_pton(AF_INET, cfg.ip.c_str(), &a) == 1 ? a.s_addr : 0;
}

// Clears the pointer and the flag as it goes, so a repeated call does nothing and the next open
// reads the keys and starts the library again.
void free_keys_and_library(SslTransportState& s) {
  tls_free_keys(s.keys);
  s.keys = nullptr;
  if (s.lib_open) tls_close();
  s.lib_open = false;
}

// A transfer that the key wait ended (STOP, its time-out) fails with the
// wait's own code, which the network wrapper passes on; any other failure
// with the transport's.
int transfer_error(int socket_error, int otherwise) {
  return socket_error == NT_ERR_KEYWAIT_CANCEL || socket_error == NT_ERR_KEYWAIT_TIMEOUT ? socket_error : otherwise;
}

// Sends wait for the socket to take more data (in rounds, up to the send
// time-out) rather than fail or spin when a slow peer leaves it full; the
// receive side keeps the wait time it had.
class WaitingSends {
 public:
  // The wait time is saved by the initializer before matrix_setSocketBlock runs, and the
  // destructor puts it back on each way out of a send, errors included.
  WaitingSends() : saved_(ssl_socket_state().select_time_ms) { matrix_setSocketBlock(); }
  ~WaitingSends() { ssl_socket_state().select_time_ms = saved_; }
  WaitingSends(const WaitingSends&) = delete;
  WaitingSends& operator=(const WaitingSends&) = delete;

 private:
  int saved_;
};

}  // namespace

// Frees what the record owns before the assignment overwrites the pointers, which would otherwise
// leak. The descriptor is read from conn, so it has to be closed before conn is freed.
void SslTransportState::reset() {
  if (conn != nullptr) ::close(conn->fd);
  sslFreeConnection(&conn);
  tls_free_session_id(session_id);
  tls_free_keys(keys);
  if (plain_fd >= 0) ::close(plain_fd);
  *this = SslTransportState{};
}

SslTransportState& ssl_transport_state() {
  static SslTransportState state;
  return state;
}

void ssl_error_report(int err, const char* ssl_err) {
  if (ssl_err != nullptr) {
    tracelog_post(TRACE_NO_SEVERITY, trace_module_list::SSL, "sslerr: %s %s", cvbr_errlow(err), ssl_err);
  } else {
    tracelog_post(TRACE_NO_SEVERITY, trace_module_list::SSL, "sslerr: %s", cvbr_errlow(err));
  }
}

int matrix_ssl_open(ssl_config* cfg) {
  auto& s = ssl_transport_state();
  // The byte count is not restarted here: it runs on across opens, so that the limit covers a
  // resumed session as a whole.
  s.limit = kResumeLimit;
  s.resumed = false;
  ssl_send_count_reset();
  if (s.conn != nullptr) {
    socketShutdown(s.conn->fd);
    sslFreeConnection(&s.conn);
  }
  if (!s.lib_open) {
    if (tls_open() < 0) return NT_ERR_SSL_INIT;
    s.lib_open = true;
  }
  int err = 0;
  const int fd = socketConnect(address_of(*cfg), cfg->port, &err);
  if (fd < 0) return NT_ERR_SSL_SOCKET_FAILED;
  ssl_socket_configure(fd, cfg->timeout);
  // Keys outlast a close with keep_alive set, and the PEM texts in cfg are then not read at all.
  // Changed certificates take effect only once the old keys have been freed.
  if (s.keys == nullptr &&
      tls_read_keys(&s.keys, text_of(cfg->term_cert), text_of(cfg->pkey), text_of(cfg->ca_cert)) < 0) {
    socketShutdown(fd);
    return NT_ERR_SSL_KEYS;
  }
  // The name asked for is the address text itself; a null pointer tells the validator to skip the
  // comparison.
  const char* expected = (cfg->flags & 1) != 0 ? cfg->ip.c_str() : nullptr;
  if (sslConnect(&s.conn, fd, s.keys, s.session_id, ssl_cert_validator, expected, nullptr) < 0) {
    // A failed session is forgotten together with the keys, so the next open offers nothing to
    // resume and reads the keys afresh.
    tls_free_session_id(s.session_id);
    s.session_id = nullptr;
    socketShutdown(fd);
    free_keys_and_library(s);
    return NT_ERR_SSL_SESSION_FAILED;
  }
  s.resumed = tls_session_resumed(s.conn->ssl);
  return 0;
}

// Sends the whole buffer or fails; success is 0, not a count. The session's total grows only after
// the last piece has gone out.
int matrix_ssl_send(BufferHolder* buffer) {
  auto& s = ssl_transport_state();
  if (s.conn == nullptr) return NT_ERR_SSL_WRITE;
  const WaitingSends waiting;
  const std::uint8_t* data = buffer->buffer.data();
  for (std::size_t at = 0; at < buffer->size();) {
    const int len = static_cast<int>(std::min(kPiece, buffer->size() - at));
    int status = 0;
    int r = 0;
    // A record that went out in part is finished by the same call again.
    while ((r = sslWrite(s.conn, data + at, len, &status)) == 0) {
    }
    if (r < 0) return transfer_error(status, NT_ERR_SSL_WRITE);
    at += static_cast<std::size_t>(len);
  }
  s.bytes += buffer->size();
  ssl_send_count_inc(s.conn->fd);
  return 0;
}

// The buffer's size on entry is the most to read, and it shrinks to the count read. When no data
// has come, the buffer is emptied and the result is 0, so the caller has to size it again: an
// empty buffer returns at once without reading.
int matrix_ssl_receive(BufferHolder* buffer) {
  auto& s = ssl_transport_state();
  if (s.conn == nullptr) return NT_ERR_SSL_READ;
  const int want = static_cast<int>(std::min(kPiece, buffer->size()));
  if (want == 0) return 0;
  int status = 0;
  const int n = sslRead(s.conn, buffer->buffer.data(), want, &status);
  if (n < 0) {
    if (status != SOCK_ERR_WOULD_BLOCK) return transfer_error(status, NT_ERR_SSL_READ);
    buffer->buffer.clear();
    return 0;
  }
  // Zero bytes with either status means the peer has ended the connection. With another status it
  // is just a read without data, and the buffer ends up empty.
  if (n == 0 && (status == SSL_STATUS_SOCKET_CLOSED || status == SSL_STATUS_CLOSURE_ALERT))
    return NT_ERR_SSL_FORCE_CLOSE;
  buffer->buffer.resize(static_cast<std::size_t>(n));
  return n;
}

int matrix_ssl_close(int keep_alive) {
  auto& s = ssl_transport_state();
  tls_free_session_id(s.session_id);
  s.session_id = nullptr;
  // A session is kept only while less than 0x200000 bytes (2 MiB) have been sent on it. From there
  // on the count restarts and the next open makes a new session. The identifier comes from the
  // live connection, so this has to run before the connection is freed below.
  if (keep_alive != 0 && s.bytes < s.limit && s.conn != nullptr) {
    s.session_id = tls_get_session_id(s.conn->ssl);
  } else {
    s.bytes = 0;
  }
  if (s.conn != nullptr) {
    const int fd = s.conn->fd;
    // The closure alert has to be written while the socket is still open.
    sslWriteClosureAlert(s.conn);
    socketShutdown(fd);
    sslFreeConnection(&s.conn);
  }
  if (keep_alive == 0) free_keys_and_library(s);
  return 0;
}

int matrix_ssl_check() {
  const auto& s = ssl_transport_state();
  return ssl_socket_check(s.conn != nullptr ? s.conn->fd : -1);
}

int socket_ssl_open(ssl_config* cfg) {
  auto& s = ssl_transport_state();
  ssl_send_count_reset();
  if (s.plain_fd >= 0) socketShutdown(s.plain_fd);
  // Cleared before connecting, so that after a failed connect the sends and receives find no stale
  // descriptor.
  s.plain_fd = -1;
  int err = 0;
  const int fd = socketConnect(address_of(*cfg), cfg->port, &err);
  if (fd < 0) return NT_ERR_SSL_SOCKET_FAILED;
  ssl_socket_configure(fd, cfg->timeout);
  s.plain_fd = fd;
  return 0;
}

int socket_ssl_send(BufferHolder* buffer) {
  auto& s = ssl_transport_state();
  if (s.plain_fd < 0) return NT_ERR_SSL_WRITE;
  const WaitingSends waiting;
  // The socket may take only part of a piece, so the position moves by the count returned: if 4000
  // of 10240 bytes go out, the next round starts at 4000. A would-block result leaves the position
  // alone and the round is repeated.
  for (std::size_t at = 0; at < buffer->size();) {
    const std::size_t len = std::min(kPiece, buffer->size() - at);
    const int n = matrix_send(s.plain_fd, buffer->buffer.data() + at, len);
    if (n < 0) {
      if (const int err = getSocketError(); err != SOCK_ERR_WOULD_BLOCK) return transfer_error(err, NT_ERR_SSL_WRITE);
      continue;
    }
    at += static_cast<std::size_t>(n);
  }
  ssl_send_count_inc(s.plain_fd);
  return 0;
}

int socket_ssl_receive(BufferHolder* buffer) {
  auto& s = ssl_transport_state();
  if (s.plain_fd < 0) return NT_ERR_SSL_READ;
  const std::size_t want = std::min(kPiece, buffer->size());
  if (want == 0) return 0;
  const int n = matrix_recv(s.plain_fd, buffer->buffer.data(), want);
  if (n < 0) {
    if (const int err = getSocketError(); err != SOCK_ERR_WOULD_BLOCK) return transfer_error(err, NT_ERR_SSL_READ);
    buffer->buffer.clear();
    return 0;
  }
  // An empty buffer has already returned above, so zero here can only stand for the peer having
  // closed its side.
  if (n == 0) return NT_ERR_SSL_FORCE_CLOSE;
  buffer->buffer.resize(static_cast<std::size_t>(n));
  return n;
}

// The keep-alive argument is ignored, since a plain socket has no session or keys to keep.
int socket_ssl_close(int) {
  auto& s = ssl_transport_state();
  socketShutdown(s.plain_fd);
  s.plain_fd = -1;
  return 0;
}

int socket_ssl_check() { return ssl_socket_check(ssl_transport_state().plain_fd); }

// The entries are matched by position: open, send, receive, close, check.
const ssl_transport matrix_ssl_transport{matrix_ssl_open, matrix_ssl_send, matrix_ssl_receive, matrix_ssl_close,
                                         matrix_ssl_check};
const ssl_transport g_socket_ssl_transport{socket_ssl_open, socket_ssl_send, socket_ssl_receive, socket_ssl_close,
                                           socket_ssl_check};
