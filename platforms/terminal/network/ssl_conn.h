// One TLS connection over a socket: handshake, record read and write, the
// closure alert. Records go through our TLS layer on memory buffers; every
// socket wait is a matrix_wait.
#pragma once

#include <cstdint>

#include "platforms/terminal/network/tls_layer.h"

struct sslConn_t {
  tls_session* ssl = nullptr;
  sslBuf_t inbuf;    // decoded data not yet handed out
  sslBuf_t insock;   // read from the socket, not yet decoded
  sslBuf_t outsock;  // encoded, not yet sent
  int outBufferCount = 0;  // length of a write that went out in part
  int fd = -1;
};

// sslRead's status: the socket closed, or the peer's closure alert.
inline constexpr int SSL_STATUS_SOCKET_CLOSED = 1;
inline constexpr int SSL_STATUS_CLOSURE_ALERT = 2;

int sslConnect(sslConn_t** cpp, int fd, tls_keys* keys, const tls_session_id* id, tls_validator validator,
               const char* expected_name, void* arg);
sslConn_t* sslDoHandshake(sslConn_t* cp);
int sslRead(sslConn_t* cp, std::uint8_t* buf, int len, int* status);
int sslWrite(sslConn_t* cp, const std::uint8_t* buf, int len, int* status);
void sslWriteClosureAlert(sslConn_t* cp);
void sslFreeConnection(sslConn_t** cpp);
