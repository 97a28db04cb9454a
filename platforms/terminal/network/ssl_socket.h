// The socket layer under both transports: waits that go through the
// simulator's select and watch the key wait, one send or receive after each,
// the pending socket error, and the socket options the transports set.
// System error numbers are mapped to the numbers compared here in one place.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>

inline constexpr int SOCK_ERR_WOULD_BLOCK = 10035;
inline constexpr int SOCK_ERR_INVALID = 10022;
inline constexpr int SOCK_ERR_RESET = 10054;

// The system's last socket error, in the numbers above where they apply.
int socket_system_error();

int matrix_wait(int fd, bool for_writing);
int matrix_send(int fd, const std::uint8_t* data, std::size_t len);
int matrix_recv(int fd, std::uint8_t* data, std::size_t len);
int matrix_connect(int fd, const sockaddr* addr, socklen_t len);
void matrix_setSocketBlock();     // waits of 100 ms rounds
void matrix_setSocketNonblock();  // no waits

int getSocketError();
void setSocketError(int err);
int setSocketBlock(int fd);
int setSocketNonblock(int fd);
int setSocketNodelay(int fd);

// A TCP socket connected to the address (network order) and port, or -1
// with the socket error in *err.
int socketConnect(std::uint32_t addr, std::uint16_t port, int* err);
void socketShutdown(int fd);

int ssl_socket_check(int fd);
void ssl_socket_configure(int fd, std::uint32_t timeout);
void ssl_send_count_reset();
void ssl_send_count_inc(int fd);

// The layer's global record.
struct SslSocketState {
  int select_time_ms = 0;
  int matrix_errno = 0;
  int send_count = 0;
  void reset() { *this = SslSocketState{}; }
};
SslSocketState& ssl_socket_state();
