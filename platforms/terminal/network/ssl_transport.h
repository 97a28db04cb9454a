// The transports the connect step opens: TLS or a plain TCP socket, behind
// one table of operations.
#pragma once

#include <cstdint>
#include <string>

#include "utils/common/buffer_holder.h"

struct ssl_config {
  std::string ip;              // gateway address text
  std::uint32_t resolved = 0;  // its address, network order
  std::uint16_t port = 0;
  std::uint32_t timeout = 0;  // channel time-out, seconds
  std::uint32_t flags = 0;    // bit 0: check the common name
  BufferHolder term_cert;     // PEM texts
  BufferHolder pkey;
  BufferHolder ca_cert;
  std::string pswd;
  BufferHolder digest;  // login digest frame, sent first when not empty
};

struct ssl_transport {
  int (*ssl_open)(ssl_config* config);
  int (*ssl_send)(BufferHolder* buffer);  // bytes sent (0: all of them), or negative
  int (*ssl_recv)(BufferHolder* buffer);  // up to its size, which becomes the count read; or negative
  int (*ssl_close)(int keep_alive);
  int (*ssl_check_socket)();  // 0 while the socket is good
};

extern const ssl_transport matrix_ssl_transport;
extern const ssl_transport g_socket_ssl_transport;

struct sslConn_t;
struct tls_keys;
struct tls_session_id;

// The transports' global record.
struct SslTransportState {
  bool lib_open = false;
  tls_keys* keys = nullptr;
  tls_session_id* session_id = nullptr;  // kept for resumption
  sslConn_t* conn = nullptr;
  int plain_fd = -1;
  std::uint64_t bytes = 0;  // sent on the session
  std::uint64_t limit = 0x200000;
  bool resumed = false;  // the last TLS open resumed a session

  void reset();
};
SslTransportState& ssl_transport_state();

int matrix_ssl_open(ssl_config* cfg);
int matrix_ssl_send(BufferHolder* buffer);
int matrix_ssl_receive(BufferHolder* buffer);
int matrix_ssl_close(int keep_alive);
int matrix_ssl_check();
int socket_ssl_open(ssl_config* cfg);
int socket_ssl_send(BufferHolder* buffer);
int socket_ssl_receive(BufferHolder* buffer);
int socket_ssl_close(int keep_alive);
int socket_ssl_check();

// Traces the failure and records it as the first error.
void ssl_error_report(int err, const char* ssl_err);
