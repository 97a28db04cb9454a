/*
 * Runs the client side of a TLS connection by moving bytes between a socket and a TLS layer that
 * works only on memory buffers. Incoming bytes gather in insock, are decoded into inbuf and are
 * handed out from there; outgoing data is encoded into outsock and sent, possibly over several
 * calls. The handshake sends its hello and then drives the ordinary read routine until the session
 * is complete. Socket calls go through the matrix_ functions, whose waiting mode some steps here
 * switch. Freeing a connection ends the session but leaves the descriptor open for its owner.
 */
#include "platforms/terminal/network/ssl_conn.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platforms/terminal/network/ssl_socket.h"

namespace {

constexpr std::size_t kFirstSize = 1024;
// A buffer above this is not grown, so 32768 bytes is the largest.
constexpr std::size_t kGrowLimit = 18437;

void fresh(sslBuf_t& b, std::size_t size) {
  b.buf.assign(size, 0);
  b.start = b.end = 0;
}

// Leaves the buffer with size 0, so it needs fresh or grow before anything can be written to it.
void release(sslBuf_t& b) {
  b.buf.clear();
  b.buf.shrink_to_fit();
  b.start = b.end = 0;
}

// Doubles from 1024 up to 32768, with max giving an empty buffer its first 1024 bytes. start, end
// and the content stay, so the caller can simply repeat the step that ran out of room.
bool grow(sslBuf_t& b) {
  if (b.size() > kGrowLimit) return false;
  b.buf.resize(std::max<std::size_t>(b.size() * 2, kFirstSize));
  return true;
}

void compact(sslBuf_t& b) {
  if (b.length() == 0) {
    b.start = b.end = 0;
    return;
  }
  // The two ranges may overlap, so memmove is needed. Bytes 100..300 become 0..200, and the freed
  // space joins the tail where new bytes are added.
  std::memmove(b.buf.data(), b.buf.data() + b.start, b.length());
  b.end -= b.start;
  b.start = 0;
}

// What does not fit stays for the next call: 1500 decoded bytes read with len 1000 come out as
// 1000, then 500.
int hand_out(sslBuf_t& from, std::uint8_t* buf, int len) {
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(len), from.length());
  std::memcpy(buf, from.buf.data() + from.start, n);
  from.start += n;
  if (from.length() == 0) release(from);
  return static_cast<int>(n);
}

// Sends a reply the library asked for during a read.
int send_response(sslConn_t* cp) {
  // tls_decode writes the reply into inbuf, the buffer that otherwise holds decoded data. It must
  // be emptied once sent, or the next sslRead would hand the reply to the caller as data.
  sslBuf_t& out = cp->inbuf;
  int sent = matrix_send(cp->fd, out.buf.data() + out.start, out.length());
  if (sent < 0) {
    const int err = getSocketError();
    if (err != SOCK_ERR_WOULD_BLOCK) {
      std::printf("Socket send error:  %d\n", err);
      return -1;
    }
    sent = 0;
  }
  out.start += static_cast<std::size_t>(sent);
  if (out.length() != 0) {
    // The remainder is sent with waiting switched on, so a full socket buffer gets time to drain;
    // waiting is off again afterwards, whatever the outcome.
    matrix_setSocketBlock();
    const int rest = matrix_send(cp->fd, out.buf.data() + out.start, out.length());
    matrix_setSocketNonblock();
    if (rest < 0) return -1;
  }
  release(out);
  return 0;
}

}  // namespace

int sslConnect(sslConn_t** cpp, int fd, tls_keys* keys, const tls_session_id* id, tls_validator validator,
               const char* expected_name, void* arg) {
  auto* cp = new sslConn_t{};
  cp->fd = fd;
  if (tls_new_session(&cp->ssl, keys, id) < 0) {
    sslFreeConnection(&cp);
    return -1;
  }
  // Set before the handshake, because that is when the peer's certificate arrives to be judged.
  tls_set_validator(cp->ssl, validator, expected_name, arg);
  *cpp = sslDoHandshake(cp);
  return *cpp != nullptr ? 0 : -1;
}

// Takes over cp: the caller gets it back on success, while on failure it is freed and null is
// returned.
sslConn_t* sslDoHandshake(sslConn_t* cp) {
  fresh(cp->insock, kFirstSize);
  fresh(cp->outsock, kFirstSize);
  release(cp->inbuf);
  std::vector<std::uint8_t> scratch(kFirstSize);
  bool ok = false;
  if (tls_encode_client_hello(cp->ssl, &cp->outsock) == 0) {
    ok = true;
    // One send may take only part of the hello, so start advances until nothing is left.
    while (cp->outsock.length() != 0) {
      const int n = matrix_send(cp->fd, cp->outsock.buf.data() + cp->outsock.start, cp->outsock.length());
      if (n < 0) {
        std::printf("Error in socketWrite\n");
        ok = false;
        break;
      }
      cp->outsock.start += static_cast<std::size_t>(n);
    }
    cp->outsock.start = cp->outsock.end = 0;
  }
  while (ok) {
    int status = 0;
    // A 0 with status 0 means a step was made, such as a reply sent or part of a record received,
    // so completion is tested and the loop goes on. A 0 with a status set means the peer has gone.
    const int n = sslRead(cp, scratch.data(), static_cast<int>(scratch.size()), &status);
    if (n == 0) {
      if (status == SSL_STATUS_SOCKET_CLOSED || status == SSL_STATUS_CLOSURE_ALERT) ok = false;
      else if (tls_handshake_complete(cp->ssl)) break;
    } else if (n > 0) {
      std::fprintf(stderr, "sslRead got %d data in sslDoHandshake %s\n", n, "");
    } else {
      std::fprintf(stderr, "sslRead error in sslDoHandhake\n");
      // The wait's own verdict (STOP, the key wait's time-out) stays for whoever opened.
      if (status < 0) setSocketError(status);
      ok = false;
    }
  }
  if (!ok) {
    sslFreeConnection(&cp);
    return nullptr;
  }
  return cp;
}

// Returns the number of bytes handed out, or -1 on failure. A result of 0 with *status 0 means no
// data yet and the caller should call again; otherwise *status tells a closed socket from a
// closure alert.
int sslRead(sslConn_t* cp, std::uint8_t* buf, int len, int* status) {
  *status = 0;
  if (cp == nullptr || cp->ssl == nullptr || len <= 0) return -1;
  // Data left from an earlier record goes out first, without touching the socket.
  if (cp->inbuf.length() != 0) return hand_out(cp->inbuf, buf, len);
  release(cp->inbuf);
  compact(cp->insock);
  sslBuf_t& in = cp->insock;
  // Bytes already received may hold a complete record, so they are decoded before the socket is
  // asked, which could otherwise wait for nothing.
  bool read_now = in.length() == 0;
  bool did_read = false;
  for (;;) {
    if (read_now) {
      const int n = matrix_recv(cp->fd, in.buf.data() + in.end, in.size() - in.end);
      // getSocketError clears a stored error as it returns it, so *status becomes the only copy.
      if (n < 0) {
        *status = getSocketError();
        return -1;
      }
      if (n == 0) {
        *status = SSL_STATUS_SOCKET_CLOSED;
        return 0;
      }
      in.end += static_cast<std::size_t>(n);
      did_read = true;
      read_now = false;
    }
    fresh(cp->inbuf, static_cast<std::size_t>(len));
    for (bool decode = true; decode;) {
      int error = 0;
      int level = 0;
      int desc = 0;
      switch (tls_decode(cp->ssl, &in, &cp->inbuf, &error, &level, &desc)) {
        case TLS_SUCCESS:
          release(cp->inbuf);
          return 0;
        case TLS_PROCESS_DATA:
          return hand_out(cp->inbuf, buf, len);
        case TLS_SEND_RESPONSE:
          return send_response(cp);
        case TLS_ALERT:
          release(cp->inbuf);
          // Description 0 is TLS's close_notify, an orderly end; any other alert is treated as an
          // error.
          if (desc == 0) {
            *status = SSL_STATUS_CLOSURE_ALERT;
            return 0;
          }
          std::fprintf(stderr, "SSL: Closing on client alert %d: %d\n", level, desc);
          return -1;
        case TLS_PARTIAL:
          // A record that fills the buffer from its start needs more room. Without it the next
          // receive would ask for 0 bytes, and its 0 would look like a closed socket.
          if (in.start == 0 && in.end == in.size() && !grow(in)) return -1;
          // One receive per call at most: the partial record stays in insock, and the caller
          // decides whether to come back.
          if (did_read) {
            release(cp->inbuf);
            return 0;
          }
          release(cp->inbuf);
          read_now = true;
          decode = false;
          break;
        case TLS_FULL:
          // The decoded record did not fit, so inbuf grows and the same input is decoded again.
          if (!grow(cp->inbuf)) return -1;
          break;
        default:
          std::fprintf(stderr, "SSL: Closing on protocol error %d\n", error);
          // Anything the layer left in inbuf is sent once without waiting, and the result is
          // ignored because the connection fails either way.
          if (cp->inbuf.length() != 0) {
            matrix_setSocketNonblock();
            matrix_send(cp->fd, cp->inbuf.buf.data() + cp->inbuf.start, cp->inbuf.length());
          }
          release(cp->inbuf);
          return -1;
      }
    }
  }
}

// Returns len once everything is out, and 0 when only part went. The caller must then repeat the
// call with the same length: a 500-byte write sent in part gives 0, and the repeat that sends the
// rest gives 500.
int sslWrite(sslConn_t* cp, const std::uint8_t* buf, int len, int* status) {
  *status = 0;
  if (cp == nullptr || cp->ssl == nullptr || len < 0) return -1;
  compact(cp->outsock);
  // The pending record is already encoded, and encoding it again would send the same data twice.
  if (cp->outBufferCount > 0) {
    if (len != cp->outBufferCount) return -1;
  } else {
    for (;;) {
      const int r = tls_encode(cp->ssl, buf, static_cast<std::size_t>(len), &cp->outsock);
      if (r == TLS_FULL) {
        if (!grow(cp->outsock)) return -1;
        continue;
      }
      if (r < 0) return -1;
      break;
    }
  }
  const int n = matrix_send(cp->fd, cp->outsock.buf.data() + cp->outsock.start, cp->outsock.length());
  if (n < 0) {
    *status = getSocketError();
    return -1;
  }
  cp->outsock.start += static_cast<std::size_t>(n);
  if (cp->outsock.length() == 0) {
    cp->outBufferCount = 0;
    return len;
  }
  cp->outBufferCount = len;
  return 0;
}

void sslWriteClosureAlert(sslConn_t* cp) {
  if (cp == nullptr || cp->ssl == nullptr) return;
  // Drops any unsent remainder so that the alert stands alone at the start of the buffer.
  cp->outsock.start = cp->outsock.end = 0;
  if (cp->outsock.size() == 0) fresh(cp->outsock, kFirstSize);
  if (tls_encode_closure_alert(cp->ssl, &cp->outsock) != 0) return;
  // With waiting off, a peer that no longer reads cannot hold up the close.
  matrix_setSocketNonblock();
  matrix_send(cp->fd, cp->outsock.buf.data(), cp->outsock.length());
}

// Also sets the caller's pointer to null, so a second call does nothing.
void sslFreeConnection(sslConn_t** cpp) {
  if (cpp == nullptr || *cpp == nullptr) return;
  tls_delete_session((*cpp)->ssl);
  delete *cpp;
  *cpp = nullptr;
}
