#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platforms/simulator/simulation/test_hooks.h"
#include "platforms/terminal/network/gcl_connection.h"
#include "platforms/terminal/network/ssl_conn.h"
#include "platforms/terminal/network/ssl_socket.h"
#include "platforms/terminal/network/ssl_transport.h"
#include "platforms/terminal/network/ssl_validator.h"
#include "tests/platforms/terminal/cert_fields.h"
#include "tests/platforms/terminal/tls_fixture.h"
#include "utils/common/module_state.h"
#include "utils/common/pw_error_codes.h"

namespace {

BufferHolder holder_of(std::string_view text) {
  BufferHolder b;
  b.buffer.assign(text.begin(), text.end());
  return b;
}

ssl_config config_for(std::uint16_t port, bool strict = true) {
  ssl_config cfg;
  cfg.ip = "127.0.0.1";
  cfg.port = port;
  cfg.timeout = 10;
  cfg.flags = strict ? 1 : 0;
  cfg.ca_cert = holder_of(test_pki_get().ca.cert_pem);
  return cfg;
}

// Reads exactly n bytes or fails, within the key wait's limit.
std::string receive_exactly(const ssl_transport& t, std::size_t n) {
  std::string got;
  for (int rounds = 0; got.size() < n && rounds < 10000; ++rounds) {
    BufferHolder piece;
    piece.buffer.resize(n - got.size());
    const int r = t.ssl_recv(&piece);
    if (r < 0) break;
    got.append(piece.buffer.begin(), piece.buffer.end());
  }
  return got;
}

// Lines of one repeated letter read the same reversed, as the server echoes them.
std::string echo_lines(std::size_t size) {
  std::string text;
  for (char c = 'a'; text.size() < size; c = c == 'z' ? 'a' : static_cast<char>(c + 1)) {
    text.append(std::min<std::size_t>(511, size - text.size() - 1), c);
    text.push_back('\n');
  }
  return text;
}

class SslTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk::reset_all_state();
    key_wait_start(20);
  }
  void TearDown() override {
    key_wait_stop();
    zuk::reset_all_state();
  }
};

TEST(TlsLayer, ReadsEveryCertificateTimeForm) {
  struct Case {
    bool generalized;
    const char* text;
    std::optional<std::int64_t> seconds;  // none: unreadable
  };
  const Case cases[] = {
      {false, "700101000000Z", 0},
      {false, "491231235959Z", 2524607999},
      {false, "500101000000Z", -631152000},
      {true, "20500101000000Z", 2524608000},
      {true, "19700102000000Z", 86400},
      {false, "7001010000Z", 0},            // without seconds
      {false, "700101000000+0100", -3600},  // an hour east of UTC
      {false, "7001010000-0130", 5400},
      {true, "205001010000Z", 2524608000},
      {true, "20500101000000.123Z", 2524608000},
      {true, "20500101000000+0130", 2524602600},
      {true, "99991231235959Z", 253402300799},
      {false, "000229000000Z", 951782400},  // 2000 is a leap year
      {false, "700101000000", std::nullopt},
      {false, "701301000000Z", std::nullopt},
      {false, "700230000000Z", std::nullopt},
      {false, "70010100000aZ", std::nullopt},
      {false, "20500101000000Z", std::nullopt},  // four-digit year as UTCTime
      {true, "2050010100Z", std::nullopt},
      {true, "20500101000000.Z", std::nullopt},
      {false, "", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto der = der_certificate({{c.generalized, c.text}, {c.generalized, c.text}, "127.0.0.1"});
    ASSERT_FALSE(der.empty()) << c.text;
    const auto info = tls_cert_info_of(der);
    ASSERT_TRUE(info.has_value()) << c.text;
    EXPECT_EQ(c.seconds, info->not_before) << c.text;
    EXPECT_EQ(c.seconds, info->not_after) << c.text;
    EXPECT_EQ("127.0.0.1", info->subject_cn) << c.text;
    EXPECT_FALSE(info->verified) << c.text;
  }
  const std::uint8_t not_a_certificate[] = {0x30, 0x03, 0x02, 0x01, 0x00};
  EXPECT_FALSE(tls_cert_info_of(not_a_certificate).has_value());
  EXPECT_FALSE(tls_cert_info_of({}).has_value());
}

// Seconds since 1970 at the start of a day.
constexpr std::int64_t day_start(int y, unsigned m, unsigned d) {
  return std::chrono::sys_days{std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d}}
             .time_since_epoch()
             .count() *
         std::int64_t{86400};
}

TEST(SslValidator, JudgesChainDatesAndName) {
  constexpr std::int64_t y2020 = day_start(2020, 1, 1);
  constexpr std::int64_t y2021 = day_start(2021, 1, 1);
  constexpr std::int64_t y2090 = day_start(2090, 1, 1);
  constexpr std::int64_t y2099 = day_start(2099, 12, 31);
  constexpr std::optional<std::int64_t> unreadable;
  struct Case {
    bool leaf_ok, root_ok;
    std::optional<std::int64_t> not_before;
    std::optional<std::int64_t> not_after;
    const char* cn;
    const char* expected;
    int pending;  // 0: accepted
  };
  const Case cases[] = {
      {true, true, y2020, y2099, "127.0.0.1", "127.0.0.1", 0},
      {true, false, y2020, y2099, "127.0.0.1", "127.0.0.1", NT_ERR_SSL_CERT_INVALID},
      {false, true, y2020, y2099, "127.0.0.1", "127.0.0.1", NT_ERR_SSL_CERT_INVALID},
      {true, true, y2020, y2021, "127.0.0.1", "127.0.0.1", NT_ERR_SSL_CERT_EXPIRED},
      {true, true, y2090, y2099, "127.0.0.1", nullptr, NT_ERR_SSL_CERT_EXPIRED},
      {true, true, unreadable, unreadable, "127.0.0.1", "127.0.0.1", NT_ERR_SSL_CERT_INVALID},
      {true, true, y2020, unreadable, "127.0.0.1", nullptr, NT_ERR_SSL_CERT_INVALID},
      {true, true, unreadable, y2099, "127.0.0.1", nullptr, NT_ERR_SSL_CERT_INVALID},
      {true, true, y2020, y2099, "other", "127.0.0.1", NT_ERR_SSL_CERT_CN},
      {true, true, y2020, y2099, "other", nullptr, 0},
  };
  for (std::size_t row = 0; row < std::size(cases); ++row) {
    SCOPED_TRACE(row);
    const Case& c = cases[row];
    zuk::reset_all_state();
    std::vector<tls_cert_info> chain(2);
    chain[0] = {c.leaf_ok, c.not_before, c.not_after, c.cn};
    chain[1].verified = c.root_ok;
    EXPECT_EQ(c.pending == 0 ? 0 : -1, ssl_cert_validator(chain, c.expected, nullptr));
    EXPECT_EQ(c.pending, ssl_socket_state().matrix_errno);
  }
}

TEST(SslSocket, PendingErrorIsKeptUntilRead) {
  zuk::reset_all_state();
  setSocketError(NT_ERR_SSL_CERT_CN);
  setSocketError(SOCK_ERR_INVALID);
  EXPECT_EQ(NT_ERR_SSL_CERT_CN, getSocketError());
  errno = EAGAIN;
  EXPECT_EQ(SOCK_ERR_WOULD_BLOCK, getSocketError());
  errno = ECONNRESET;
  EXPECT_EQ(SOCK_ERR_RESET, socket_system_error());
  errno = EINVAL;
  EXPECT_EQ(SOCK_ERR_INVALID, socket_system_error());
}

// sslRead on one end of a socket pair, the test writing the other.
class SslReadTest : public SslTransportTest {
 protected:
  void SetUp() override {
    SslTransportTest::SetUp();
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_));
    ASSERT_EQ(0, tls_open());
    ASSERT_EQ(0, tls_read_keys(&keys_, "", "", test_pki_get().ca.cert_pem));
    conn_ = new sslConn_t{};
    conn_->fd = fds_[0];
    ASSERT_EQ(0, tls_new_session(&conn_->ssl, keys_, nullptr));
    conn_->insock.buf.resize(1024);
    setSocketNonblock(fds_[0]);
    matrix_setSocketBlock();
  }
  void TearDown() override {
    sslFreeConnection(&conn_);
    tls_free_keys(keys_);
    ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
    SslTransportTest::TearDown();
  }
  int fds_[2] = {-1, -1};
  tls_keys* keys_ = nullptr;
  sslConn_t* conn_ = nullptr;
};

TEST_F(SslReadTest, RecordBeyondTheLargestBufferFails) {
  std::vector<std::uint8_t> record(5 + 0x9000, 0x41);
  record[0] = 0x17;
  record[1] = 3;
  record[2] = 3;
  record[3] = 0x90;
  record[4] = 0;
  // The writer runs beside, as the socket buffer holds less than the record.
  std::thread writer([&] {
    std::size_t at = 0;
    while (at < record.size()) {
      const ssize_t n = ::send(fds_[1], record.data() + at, record.size() - at, MSG_NOSIGNAL);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
  });
  std::uint8_t buf[64];
  int status = 0;
  int r = 0;
  for (int i = 0; i < 100 && (r = sslRead(conn_, buf, sizeof buf, &status)) == 0 && status == 0; ++i) {
  }
  EXPECT_EQ(-1, r);
  EXPECT_EQ(32768u, conn_->insock.size());
  ::shutdown(fds_[0], SHUT_RDWR);
  writer.join();
}

TEST_F(SslReadTest, ClosedSocketGivesStatusOne) {
  ::close(fds_[1]);
  fds_[1] = -1;
  std::uint8_t buf[64];
  int status = 0;
  EXPECT_EQ(0, sslRead(conn_, buf, sizeof buf, &status));
  EXPECT_EQ(SSL_STATUS_SOCKET_CLOSED, status);
  EXPECT_EQ(-1, sslRead(conn_, buf, 0, &status));
}

// A listener that takes connections and never answers, or closes them at once.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 4);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { ::close(fd_); }
  int accept() { return ::accept(fd_, nullptr, nullptr); }
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

TEST(TlsLayer, ReadsKeysFromMemory) {
  const auto& pki = test_pki_get();
  struct Case {
    const char* name;
    std::string cert, key, ca;
    int rc;
  };
  const Case cases[] = {
      {"trusted certificates only", "", "", pki.ca.cert_pem + pki.other_ca.cert_pem, 0},
      {"terminal certificate and key", pki.good.cert_pem, pki.good.key_pem, pki.ca.cert_pem, 0},
      {"key of another certificate", pki.good.cert_pem, pki.expired.key_pem, pki.ca.cert_pem, -1},
      {"certificate without its key", pki.good.cert_pem, "", pki.ca.cert_pem, -1},
      {"trusted text that is no certificate", "", "", "CA", -1},
      {"key text that is no key", pki.good.cert_pem, "-----BEGIN PRIVATE KEY-----\nAAAA\n", "", -1},
  };
  ASSERT_EQ(0, tls_open());
  for (const auto& c : cases) {
    tls_keys* keys = nullptr;
    EXPECT_EQ(c.rc, tls_read_keys(&keys, c.cert, c.key, c.ca)) << c.name;
    EXPECT_EQ(c.rc == 0, keys != nullptr) << c.name;
    tls_free_keys(keys);
  }
}

TEST_F(SslTransportTest, OpenRefusals) {
  test_tls_server server(test_pki_get().good);
  ASSERT_TRUE(server.ready());
  ssl_config cfg = config_for(server.port());
  cfg.ca_cert = holder_of("CA");
  EXPECT_EQ(NT_ERR_SSL_KEYS, matrix_ssl_open(&cfg));
  ssl_config nobody = config_for(free_loopback_port());
  EXPECT_EQ(NT_ERR_SSL_SOCKET_FAILED, matrix_ssl_open(&nobody));
  EXPECT_EQ(NT_ERR_SSL_SOCKET_FAILED, g_socket_ssl_transport.ssl_open(&nobody));
  BufferHolder b = holder_of("x");
  EXPECT_EQ(NT_ERR_SSL_WRITE, matrix_ssl_send(&b));
  EXPECT_EQ(NT_ERR_SSL_READ, matrix_ssl_receive(&b));
}

TEST_F(SslTransportTest, RecordsAreHandedOutInPiecesAndBoundedInSize) {
  test_tls_server server(test_pki_get().good);
  ASSERT_TRUE(server.ready());
  ssl_config cfg = config_for(server.port());
  ASSERT_EQ(0, matrix_ssl_open(&cfg));
  sslConn_t* conn = ssl_transport_state().conn;
  const std::string line = "0123456789abcdefghij\n";
  int status = 0;
  ASSERT_EQ(static_cast<int>(line.size()),
            sslWrite(conn, reinterpret_cast<const std::uint8_t*>(line.data()), static_cast<int>(line.size()), &status));
  std::string back;
  for (int i = 0; i < 1000 && back.size() < line.size(); ++i) {
    std::uint8_t piece[4];
    const int n = sslRead(conn, piece, sizeof piece, &status);
    ASSERT_GE(n, 0);
    EXPECT_LE(n, 4);
    back.append(piece, piece + n);
  }
  std::string reversed(line.rbegin() + 1, line.rend());
  EXPECT_EQ(reversed + "\n", back);
  // Records that would need more than 32768 bytes of buffer are refused.
  const std::vector<std::uint8_t> big(40000, 'a');
  EXPECT_EQ(-1, sslWrite(conn, big.data(), static_cast<int>(big.size()), &status));
  EXPECT_EQ(0, matrix_ssl_close(0));
}

TEST_F(SslTransportTest, CertificateCasesAgainstTheServer) {
  const auto& pki = test_pki_get();
  using wall_clock = std::chrono::system_clock::time_point (*)();
  const wall_clock in_2052 = [] { return std::chrono::system_clock::time_point{std::chrono::seconds{2587680000}}; };
  struct Case {
    const char* name;
    const test_cert* cert;
    bool strict;
    int open;
    int pending;
    wall_clock clock = nullptr;  // the terminal's clock; null: the host's
  };
  const Case cases[] = {
      {"good", &pki.good, true, 0, 0},
      {"expired", &pki.expired, true, NT_ERR_SSL_SESSION_FAILED, NT_ERR_SSL_CERT_EXPIRED},
      {"not yet valid", &pki.not_yet_valid, true, NT_ERR_SSL_SESSION_FAILED, NT_ERR_SSL_CERT_EXPIRED},
      {"valid past 2049", &pki.past_2049, true, 0, 0},
      {"valid past 2049, clock past its end", &pki.past_2049, true, NT_ERR_SSL_SESSION_FAILED,
       NT_ERR_SSL_CERT_EXPIRED, in_2052},
      {"wrong name", &pki.wrong_cn, true, NT_ERR_SSL_SESSION_FAILED, NT_ERR_SSL_CERT_CN},
      {"wrong name, not strict", &pki.wrong_cn, false, 0, 0},
      {"untrusted", &pki.untrusted, true, NT_ERR_SSL_SESSION_FAILED, NT_ERR_SSL_CERT_INVALID},
  };
  for (const auto& c : cases) {
    test_tls_server server(*c.cert);
    ASSERT_TRUE(server.ready()) << c.name;
    ssl_socket_state().matrix_errno = 0;
    zuk::sim::test_hooks::psy_set_clock(c.clock);
    ssl_config cfg = config_for(server.port(), c.strict);
    EXPECT_EQ(c.open, matrix_ssl_transport.ssl_open(&cfg)) << c.name;
    if (c.open == 0) {
      EXPECT_EQ(0, matrix_ssl_transport.ssl_check_socket()) << c.name;
      EXPECT_EQ(0, matrix_ssl_transport.ssl_close(0));
    } else {
      EXPECT_EQ(c.pending, getSocketError()) << c.name;
    }
  }
}

TEST_F(SslTransportTest, EchoResumptionAndClosure) {
  test_tls_server server(test_pki_get().good);
  ASSERT_TRUE(server.ready());
  ssl_config cfg = config_for(server.port());
  ASSERT_EQ(0, matrix_ssl_open(&cfg));
  EXPECT_FALSE(ssl_transport_state().resumed);

  const std::string text = echo_lines(40 * 1024);
  BufferHolder out = holder_of(text);
  EXPECT_EQ(0, matrix_ssl_send(&out));
  EXPECT_EQ(text, receive_exactly(matrix_ssl_transport, text.size()));

  EXPECT_EQ(0, matrix_ssl_close(1));
  ASSERT_EQ(0, matrix_ssl_open(&cfg));
  EXPECT_TRUE(ssl_transport_state().resumed);

  // Past the resumption limit the next open makes a full handshake.
  const std::string piece = echo_lines(10240);
  for (std::uint64_t sent = text.size(); sent < 0x200000; sent += piece.size()) {
    BufferHolder b = holder_of(piece);
    ASSERT_EQ(0, matrix_ssl_send(&b));
    ASSERT_EQ(piece, receive_exactly(matrix_ssl_transport, piece.size()));
  }
  EXPECT_EQ(0, matrix_ssl_close(1));
  ASSERT_EQ(0, matrix_ssl_open(&cfg));
  EXPECT_FALSE(ssl_transport_state().resumed);

  // The server's closure alert ends the session.
  BufferHolder close_line = holder_of("CLOSE\n");
  EXPECT_EQ(0, matrix_ssl_send(&close_line));
  int rc = 0;
  for (int i = 0; i < 100 && rc == 0; ++i) {
    BufferHolder in;
    in.buffer.resize(100);
    rc = matrix_ssl_receive(&in);
  }
  EXPECT_EQ(NT_ERR_SSL_FORCE_CLOSE, rc);
  EXPECT_EQ(0, matrix_ssl_close(0));
}

TEST_F(SslTransportTest, SilentGatewayEndsAtTheKeyWaitTimeOut) {
  Listener silent;
  key_wait_start(1);
  ssl_config cfg = config_for(silent.port());
  EXPECT_EQ(NT_ERR_SSL_SESSION_FAILED, matrix_ssl_open(&cfg));
  EXPECT_EQ(NT_ERR_KEYWAIT_TIMEOUT, getSocketError());
}

// A receive that STOP ends while nothing has come fails with STOP's code,
// on either transport, for the network wrapper to pass on.
TEST_F(SslTransportTest, StopDuringAReceiveEndsItWithTheWaitsCode) {
  test_tls_server server(test_pki_get().good);
  ASSERT_TRUE(server.ready());
  ssl_config tls = config_for(server.port());
  ASSERT_EQ(0, matrix_ssl_open(&tls));
  Listener silent;
  ssl_config plain = config_for(silent.port());
  ASSERT_EQ(0, g_socket_ssl_transport.ssl_open(&plain));
  gcl_manager().kw_running = -1;  // as STOP marks it
  for (const ssl_transport* t : {&matrix_ssl_transport, &g_socket_ssl_transport}) {
    BufferHolder in;
    in.buffer.resize(10);
    EXPECT_EQ(NT_ERR_KEYWAIT_CANCEL, t->ssl_recv(&in));
  }
  EXPECT_EQ(0, matrix_ssl_close(0));
  EXPECT_EQ(0, g_socket_ssl_transport.ssl_close(0));
}

TEST_F(SslTransportTest, BareCloseEndsTheSession) {
  std::optional<test_tls_server> server(std::in_place, test_pki_get().good);
  ASSERT_TRUE(server->ready());
  ssl_config cfg = config_for(server->port());
  ASSERT_EQ(0, matrix_ssl_open(&cfg));
  server.reset();
  int rc = 0;
  for (int i = 0; i < 100 && rc == 0; ++i) {
    BufferHolder in;
    in.buffer.resize(100);
    rc = matrix_ssl_receive(&in);
  }
  EXPECT_EQ(NT_ERR_SSL_FORCE_CLOSE, rc);
  EXPECT_EQ(0, matrix_ssl_close(0));
}

TEST_F(SslTransportTest, PlainEchoAndUnreadData) {
  Listener listener;
  std::thread echo([&] {
    const int fd = listener.accept();
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) ::send(fd, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL);
    ::close(fd);
  });
  ssl_config cfg = config_for(listener.port());
  ASSERT_EQ(0, g_socket_ssl_transport.ssl_open(&cfg));
  EXPECT_EQ(0, g_socket_ssl_transport.ssl_check_socket());
  const std::string text = echo_lines(30000);
  BufferHolder out = holder_of(text);
  EXPECT_EQ(0, g_socket_ssl_transport.ssl_send(&out));
  EXPECT_EQ(text, receive_exactly(g_socket_ssl_transport, text.size()));

  BufferHolder one = holder_of("x");
  EXPECT_EQ(0, g_socket_ssl_transport.ssl_send(&one));
  int check = 0;
  for (int i = 0; i < 500 && check == 0; ++i) {
    check = g_socket_ssl_transport.ssl_check_socket();
    if (check == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(NT_ERR_SSL_SOCKET_FAILED, check);
  EXPECT_EQ(0, g_socket_ssl_transport.ssl_close(0));
  echo.join();
  EXPECT_EQ(NT_ERR_SSL_SOCKET_FAILED, g_socket_ssl_transport.ssl_check_socket());
}

}  // namespace
