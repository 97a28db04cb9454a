// The transports the connect step opens: TLS or a plain TCP socket, behind
// one table of operations. Their sockets and TLS sessions are not part of
// the browser yet: both refuse to open until they are.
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
