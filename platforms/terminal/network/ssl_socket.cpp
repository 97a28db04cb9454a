/*
 * Provides the TCP sockets under the TLS code, with waits the user can interrupt. Sends, receives
 * and connects first pass through matrix_wait, which selects in 100 ms rounds and consults the key
 * wait after each empty one. A shared state holds the waiting mode, a pending error and a send
 * count; the mode therefore applies to all sockets at once. Failures return -1, and getSocketError
 * then gives the reason, preferring the pending error over errno.
 */
#include "platforms/terminal/network/ssl_socket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platforms/simulator/simulation/api/net.h"
#include "platforms/terminal/network/gcl_connection.h"
#include "utils/common/module_state.h"
#include "utils/common/pw_error_codes.h"

namespace {

constexpr int kRoundMs = 100;

const zuk::StateReset reset_ssl_socket{"ssl_socket", [] { ssl_socket_state().reset(); }};

int set_option(int fd, int level, int name, int value) { return ::setsockopt(fd, level, name, &value, sizeof value); }

// The key wait ends a socket wait on STOP and on its own time-out.
int socket_wait_verdict(int k) {
  switch (k) {
    case 0:
      return 0;
    case 1:
      return NT_ERR_KEYWAIT_CANCEL;
    case 2:
      return NT_ERR_KEYWAIT_TIMEOUT;
    default:
      return k < 0 ? k : 0;
  }
}

// The socket's send time-out (SO_SNDTIMEO); zero when none is set.
std::chrono::milliseconds send_time_out(int fd) {
  timeval t{};
  socklen_t size = sizeof t;
  // A failed query is treated like an unset time-out, so the send then has no limit of its own.
  if (::getsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, &size) != 0) return {};
  return std::chrono::seconds{t.tv_sec} + std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::microseconds{t.tv_usec});
}

}  // namespace

// Built on first use, so it is ready even for code that runs during static initialisation.
SslSocketState& ssl_socket_state() {
  static SslSocketState state;
  return state;
}

// Must run before another call can change errno. EINPROGRESS counts as would-block so that
// matrix_connect can recognise a connect that has merely started.
int socket_system_error() {
  switch (errno) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINPROGRESS:
      return SOCK_ERR_WOULD_BLOCK;
    case EINVAL:
      return SOCK_ERR_INVALID;
    case ECONNRESET:
      return SOCK_ERR_RESET;
    default:
      return errno;
  }
}

int matrix_wait(int fd, bool for_writing) {
  // With waiting off it returns success at once, and the following send or receive finds out for
  // itself whether the socket is ready.
  if (ssl_socket_state().select_time_ms == 0) return 0;
  // FD_SET on a descriptor outside this range would write beyond the set.
  if (fd < 0 || fd >= FD_SETSIZE) return -1;
  // A peer that stops reading would otherwise hold a send for as long as the
  // key wait allows, which may be forever: the send time-out bounds it.
  using clock = std::chrono::steady_clock;
  // Zero means no limit, as it does for reads; those end only on data, an error or the key wait.
  const auto limit = for_writing ? send_time_out(fd) : std::chrono::milliseconds{};
  const auto deadline = clock::now() + limit;
  for (;;) {
    // select overwrites its sets and may change the time value, so all of them are rebuilt each
    // round.
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(fd, &ready);
    FD_SET(fd, &failed);
    timeval round{0, kRoundMs * 1000};
    const int n = netSelect(fd + 1, for_writing ? nullptr : &ready, for_writing ? &ready : nullptr, &failed, &round);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) {
      const int verdict = socket_wait_verdict(key_wait_check(gcl_manager().progress));
      if (verdict < 0) {
        // Stored because errno cannot carry this verdict; getSocketError returns it to the caller.
        setSocketError(verdict);
        return -1;
      }
      // Checked only after an empty round, so a 5 second limit can end up to about 100 ms late.
      if (limit.count() > 0 && clock::now() >= deadline) {
        errno = ETIMEDOUT;
        return -1;
      }
      continue;
    }
    key_wait_progress(0);
    // A socket can be reported ready and failed together, so the failure is tested before success
    // is returned.
    if (FD_ISSET(fd, &failed)) {
      setSocketError(SOCK_ERR_INVALID);
      return -1;
    }
    return 0;
  }
}

int matrix_send(int fd, const std::uint8_t* data, std::size_t len) {
  if (matrix_wait(fd, true) < 0) return -1;
  // May take fewer than len bytes, and callers have to advance by the count. MSG_NOSIGNAL turns a
  // send to a closed peer into an error instead of a SIGPIPE, which would by default end the
  // process.
  const ssize_t n = ::send(fd, data, len, MSG_NOSIGNAL);
  return n < 0 ? -1 : static_cast<int>(n);
}

int matrix_recv(int fd, std::uint8_t* data, std::size_t len) {
  if (matrix_wait(fd, false) < 0) return -1;
  // A result of 0 for a nonzero len means the peer closed its side.
  const ssize_t n = ::recv(fd, data, len, 0);
  return n < 0 ? -1 : static_cast<int>(n);
}

int matrix_connect(int fd, const sockaddr* addr, socklen_t len) {
  // A blocking connect would sit in the kernel out of reach of STOP, so it is only started here
  // and matrix_wait does the waiting. The descriptor stays non-blocking afterwards.
  setSocketNonblock(fd);
  matrix_setSocketBlock();
  if (::connect(fd, addr, len) == 0) return 0;
  if (socket_system_error() != SOCK_ERR_WOULD_BLOCK) return -1;
  if (matrix_wait(fd, true) < 0) return -1;
  // Writable also means refused: the connect's own outcome decides.
  int outcome = 0;
  socklen_t size = sizeof outcome;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &outcome, &size) != 0 || outcome != 0) {
    // Puts the connect's real cause, such as a refusal, where getSocketError looks for it.
    errno = outcome;
    return -1;
  }
  return 0;
}

// Changes only whether matrix_wait waits, for every socket; the descriptor's own flag belongs to
// setSocketBlock and setSocketNonblock.
void matrix_setSocketBlock() { ssl_socket_state().select_time_ms = kRoundMs; }

void matrix_setSocketNonblock() { ssl_socket_state().select_time_ms = 0; }

int getSocketError() {
  auto& s = ssl_socket_state();
  if (s.matrix_errno != 0) {
    const int err = s.matrix_errno;
    // Reading clears the stored error, so it is reported once and a second call falls through to
    // errno.
    s.matrix_errno = 0;
    return err;
  }
  return socket_system_error();
}

void setSocketError(int err) {
  auto& s = ssl_socket_state();
  // The first error is kept until it is read, so a later consequence does not hide the cause.
  if (s.matrix_errno == 0) s.matrix_errno = err;
}

int setSocketBlock(int fd) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  // Starts from the current flags so that the others survive the change.
  return flags < 0 ? -1 : ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int setSocketNonblock(int fd) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  return flags < 0 ? -1 : ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

int setSocketNodelay(int fd) { return set_option(fd, IPPROTO_TCP, TCP_NODELAY, 1); }

// addr is in network byte order but port in host order. The caller owns the returned descriptor;
// on failure it is already closed and *err holds the reason.
int socketConnect(std::uint32_t addr, std::uint16_t port, int* err) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) {
    *err = socket_system_error();
    return -1;
  }
  set_option(fd, SOL_SOCKET, SO_REUSEADDR, 1);
  setSocketNodelay(fd);
  matrix_setSocketBlock();
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = addr;
  if (matrix_connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    *err = getSocketError();
    ::close(fd);
    return -1;
  }
  return fd;
}

void socketShutdown(int fd) {
  if (fd == -1) return;
  matrix_setSocketNonblock();
  if (::shutdown(fd, SHUT_WR) == 0) {
    char drop[32];
    // Closing with unread input can make TCP reset the connection and lose what was just sent, so
    // it is drained first. On a non-blocking socket this ends as soon as nothing is waiting.
    while (::recv(fd, drop, sizeof drop, 0) > 0) {
    }
  }
  ::close(fd);
}

int ssl_socket_check(int fd) {
  // Polled at once: the simulator's select would take no time as no limit.
  pollfd p{fd, POLLIN | POLLOUT, 0};
  if (::poll(&p, 1, 0) < 0) return NT_ERR_SSL_SOCKET_FAILED;
  // An idle, healthy socket is writable with nothing to read. Readable also covers a closed peer,
  // so a reply still waiting to be read makes the check fail as well.
  const bool good = (p.revents & POLLOUT) != 0 && (p.revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) == 0;
  return good ? 0 : NT_ERR_SSL_SOCKET_FAILED;
}

// The timeout is in seconds, and its send half is what matrix_wait later reads back as its limit.
void ssl_socket_configure(int fd, std::uint32_t timeout) {
  timeval t{static_cast<time_t>(timeout), 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  set_option(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
  // Lets close wait up to 2 seconds for unsent data.
  linger l{1, 2};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

void ssl_send_count_reset() { ssl_socket_state().send_count = 0; }

void ssl_send_count_inc(int fd) {
  // Acts exactly at the second send, so later ones make no further system call until the count is
  // reset.
  if (++ssl_socket_state().send_count == 2) setSocketNodelay(fd);
}
