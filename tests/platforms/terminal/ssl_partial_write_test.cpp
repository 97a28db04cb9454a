// Sends larger than the socket buffers, to a peer that reads slowly or not at
// all: over TLS and plain, the bytes must arrive whole and in order, and a
// peer that stops reading must end the send with the write error.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platforms/terminal/network/gcl_connection.h"
#include "platforms/terminal/network/ssl_conn.h"
#include "platforms/terminal/network/ssl_socket.h"
#include "platforms/terminal/network/ssl_transport.h"
#include "tests/platforms/terminal/tls_fixture.h"
#include "utils/common/module_state.h"
#include "utils/common/pw_error_codes.h"

namespace {

constexpr std::size_t kPayload = 1024 * 1024;
constexpr int kSmallBuffer = 4096;

std::vector<std::uint8_t> payload() {
  std::vector<std::uint8_t> data(kPayload);
  std::uint32_t x = 0x12345678;
  for (auto& b : data) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  return data;
}

struct SslCtxFree {
  void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
struct SslFree {
  void operator()(SSL* s) const { SSL_free(s); }
};

// A server context for the good certificate of the test authority.
std::unique_ptr<SSL_CTX, SslCtxFree> server_context() {
  const auto& good = test_pki_get().good;
  std::unique_ptr<SSL_CTX, SslCtxFree> ctx(SSL_CTX_new(TLS_server_method()));
  BIO* cb = BIO_new_mem_buf(good.cert_pem.data(), static_cast<int>(good.cert_pem.size()));
  X509* cert = PEM_read_bio_X509(cb, nullptr, nullptr, nullptr);
  BIO_free(cb);
  BIO* kb = BIO_new_mem_buf(good.key_pem.data(), static_cast<int>(good.key_pem.size()));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr);
  BIO_free(kb);
  SSL_CTX_use_certificate(ctx.get(), cert);
  SSL_CTX_use_PrivateKey(ctx.get(), key);
  X509_free(cert);
  EVP_PKEY_free(key);
  return ctx;
}

// A loopback peer with a small receive buffer, on its own thread: it accepts
// one connection (with a TLS handshake when asked), then reads in small
// pieces with a pause after each, or not at all.
class Peer {
 public:
  Peer(bool tls, bool reads) : tls_(tls), reads_(reads) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = kSmallBuffer;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_fd_, 1);
    socklen_t len = sizeof a;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    if (tls_) ctx_ = server_context();
    thread_ = std::thread([this] { run(); });
  }
  ~Peer() {
    join();
    ssl_.reset();
    if (fd_ >= 0) ::close(fd_);
    ::close(listen_fd_);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  std::uint16_t port() const { return port_; }
  // Waits for the peer to finish; what it read is then in got().
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  const std::vector<std::uint8_t>& got() const { return got_; }
  bool handshake_ok() const { return handshake_ok_; }

 private:
  void run() {
    fd_ = ::accept(listen_fd_, nullptr, nullptr);
    if (fd_ < 0) return;
    if (tls_) {
      ssl_.reset(SSL_new(ctx_.get()));
      SSL_set_fd(ssl_.get(), fd_);
      handshake_ok_ = SSL_accept(ssl_.get()) == 1;
      if (!handshake_ok_) return;
    }
    if (!reads_) return;
    std::uint8_t piece[kSmallBuffer];
    while (got_.size() < kPayload) {
      const int n = tls_ ? SSL_read(ssl_.get(), piece, sizeof piece)
                         : static_cast<int>(::recv(fd_, piece, sizeof piece, 0));
      if (n <= 0) break;
      got_.insert(got_.end(), piece, piece + n);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

  bool tls_;
  bool reads_;
  int listen_fd_ = -1;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::unique_ptr<SSL_CTX, SslCtxFree> ctx_;
  std::unique_ptr<SSL, SslFree> ssl_;
  bool handshake_ok_ = false;
  std::vector<std::uint8_t> got_;
  std::thread thread_;
};

struct TransportCase {
  const char* name;
  bool tls;
  bool polling;  // the wait time is 0, as a handshake reply sent in part leaves it
};

const TransportCase kTransports[] = {
    {"tls", true, false}, {"tls_polling", true, true}, {"plain", false, false}, {"plain_polling", false, true}};

class PartialWriteTest : public ::testing::TestWithParam<TransportCase> {
 protected:
  void SetUp() override {
    zuk::reset_all_state();
    key_wait_start(20);
  }
  void TearDown() override {
    key_wait_stop();
    zuk::reset_all_state();
  }

  const ssl_transport& transport() const { return GetParam().tls ? matrix_ssl_transport : g_socket_ssl_transport; }

  // Opens to the peer with the given send time-out and shrinks our send buffer.
  void open(const Peer& peer, std::uint32_t timeout) {
    ssl_config cfg;
    cfg.ip = "127.0.0.1";
    cfg.port = peer.port();
    cfg.timeout = timeout;
    cfg.flags = 1;
    cfg.ca_cert.buffer.assign(test_pki_get().ca.cert_pem.begin(), test_pki_get().ca.cert_pem.end());
    ASSERT_EQ(0, transport().ssl_open(&cfg));
    const auto& s = ssl_transport_state();
    const int fd = GetParam().tls ? s.conn->fd : s.plain_fd;
    const int small = kSmallBuffer;
    ASSERT_EQ(0, ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small));
    if (GetParam().polling) matrix_setSocketNonblock();
  }
};

TEST_P(PartialWriteTest, LargeSendArrivesWholeAtASlowReader) {
  Peer peer(GetParam().tls, true);
  open(peer, 10);
  const int wait_time = ssl_socket_state().select_time_ms;
  const auto data = payload();
  BufferHolder out;
  out.buffer = data;
  EXPECT_EQ(0, transport().ssl_send(&out));
  // The receive side keeps polling as it did before the send.
  EXPECT_EQ(wait_time, ssl_socket_state().select_time_ms);
  // Closing first lets the peer see the end even if the send fell short.
  EXPECT_EQ(0, transport().ssl_close(0));
  peer.join();
  EXPECT_TRUE(peer.got() == data) << "received " << peer.got().size() << " of " << data.size();
}

TEST_P(PartialWriteTest, PeerThatStopsReadingEndsTheSendAtTheSendTimeOut) {
  Peer peer(GetParam().tls, false);
  open(peer, 1);
  peer.join();
  if (GetParam().tls) {
    ASSERT_TRUE(peer.handshake_ok());
  }
  BufferHolder out;
  out.buffer = payload();
  EXPECT_EQ(NT_ERR_SSL_WRITE, transport().ssl_send(&out));
  // Ended by the socket's own time-out: the key wait has not run out.
  EXPECT_EQ(0, key_wait_check(nullptr));
  EXPECT_EQ(0, transport().ssl_close(0));
}

INSTANTIATE_TEST_SUITE_P(Transports, PartialWriteTest, ::testing::ValuesIn(kTransports),
                         [](const ::testing::TestParamInfo<TransportCase>& p) { return std::string(p.param.name); });

}  // namespace
