// The transports against the test gateway: the login digest as the first
// frame, frames answered in order (compressed or not), posts without reply,
// and a gateway that resets or talks garbage; posts refused for a while and
// then answered; and the connection's TLS settings from the variables
// through to a handshake.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake_vars.h"
#include "network/media/istp.h"
#include "network/media/net_connection.h"
#include "platforms/terminal/network/gcl_connection.h"
#include "platforms/terminal/network/ssl_transport.h"
#include "tests/network/media/gateway/gateway_docs.h"
#include "tests/network/media/gateway/gateway_process.h"
#include "tests/network/media/gateway/gateway_recon.h"
#include "tests/platforms/terminal/tls_fixture.h"
#include "tests/support/power_cycle.h"
#include "utils/common/pw_error_codes.h"
#include "utils/common/var_text_reader.h"

namespace {

// The gateway process in the given mode, over TLS or plain.
class gateway : public GatewayProcess {
 public:
  gateway(bool tls, const std::string& mode, bool compress)
      : GatewayProcess(ZUK_TEST_GATEWAY, compress ? std::vector<std::string>{"--mode", mode, "--compress"}
                                                  : std::vector<std::string>{"--mode", mode},
                       tls) {}
};

class GatewayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk_test::power_cycle();
    media_test::vars() = {{"cvbr.unique_id", "42"}, {"terminal.itid", "T1"}, {"terminal.password", "pw"}};
    common_set_var_text_reader(media_test::read_fake_var);
    key_wait_start(20);
  }
  void TearDown() override {
    key_wait_stop();
    zuk_test::power_cycle();
  }

  static ssl_config config(std::uint16_t port) {
    ssl_config cfg;
    cfg.ip = "127.0.0.1";
    cfg.port = port;
    cfg.timeout = 10;
    cfg.flags = 1;
    const std::string& ca = test_pki_get().ca.cert_pem;
    cfg.ca_cert.buffer.assign(ca.begin(), ca.end());
    return cfg;
  }

  static void send_frame(const ssl_transport& t, const std::vector<std::uint8_t>& payload) {
    BufferHolder frame;
    frame.buffer.resize(ISTP_HEADER_SIZE);
    istp_write_header(std::span<std::uint8_t, ISTP_HEADER_SIZE>(frame.buffer.data(), ISTP_HEADER_SIZE),
                      static_cast<std::uint32_t>(payload.size()));
    frame.buffer.insert(frame.buffer.end(), payload.begin(), payload.end());
    ASSERT_EQ(0, t.ssl_send(&frame));
  }

  static int receive_frame(const ssl_transport& t, BufferHolder& payload) {
    return istp_read_frame(
        [&](std::span<std::uint8_t> into) {
          std::size_t at = 0;
          for (int rounds = 0; at < into.size() && rounds < 10000; ++rounds) {
            BufferHolder piece;
            piece.buffer.resize(into.size() - at);
            if (t.ssl_recv(&piece) < 0) return -1;
            std::copy(piece.buffer.begin(), piece.buffer.end(), into.begin() + static_cast<std::ptrdiff_t>(at));
            at += piece.size();
          }
          return at == into.size() ? 0 : -1;
        },
        payload);
  }

  static void login(const ssl_transport& t) {
    BufferHolder digest;
    digest.buffer.resize(256);
    ASSERT_EQ(0, istp_prepare_digest(&digest));
    ASSERT_EQ(0, t.ssl_send(&digest));
  }
};

TEST_F(GatewayTest, FramesAreAnsweredInOrderOverBothTransports) {
  struct Case {
    bool tls, compress;
  };
  for (const Case c : {Case{true, false}, Case{true, true}, Case{false, true}}) {
    gateway gw(c.tls, "normal", c.compress);
    ASSERT_NE(0, gw.port());
    const ssl_transport& t = c.tls ? matrix_ssl_transport : g_socket_ssl_transport;
    ssl_config cfg = config(gw.port());
    ASSERT_EQ(0, t.ssl_open(&cfg));
    login(t);
    const std::vector<std::uint8_t> first(3000, 'a');
    const std::vector<std::uint8_t> post = {0x82, 'p'};
    const std::vector<std::uint8_t> second = {'b', 'c'};
    send_frame(t, first);
    send_frame(t, post);
    send_frame(t, second);
    BufferHolder reply;
    ASSERT_EQ(0, receive_frame(t, reply));
    EXPECT_EQ(first, reply.buffer);
    ASSERT_EQ(0, receive_frame(t, reply));
    EXPECT_EQ(second, reply.buffer);
    EXPECT_EQ(0, t.ssl_close(0));
    EXPECT_NE(std::string::npos, gw.log().find("login 26 T1"));
    EXPECT_NE(std::string::npos, gw.log().find("frame 2 \x82p"));
  }
}

TEST_F(GatewayTest, WrongDigestIsRefused) {
  gateway gw(true, "normal", false);
  ASSERT_NE(0, gw.port());
  media_test::vars()["terminal.password"] = "wrong";
  ssl_config cfg = config(gw.port());
  ASSERT_EQ(0, matrix_ssl_open(&cfg));
  login(matrix_ssl_transport);
  BufferHolder reply;
  EXPECT_NE(0, receive_frame(matrix_ssl_transport, reply));
  EXPECT_EQ(0, matrix_ssl_close(0));
  EXPECT_NE(std::string::npos, gw.log().find("refused"));
}

TEST_F(GatewayTest, MisbehavingGatewayFailsTheReceive) {
  for (const char* mode : {"reset", "garbage"}) {
    gateway gw(true, mode, false);
    ASSERT_NE(0, gw.port());
    ssl_config cfg = config(gw.port());
    ASSERT_EQ(0, matrix_ssl_open(&cfg)) << mode;
    login(matrix_ssl_transport);
    // The gateway may be gone before anything more is sent: the receive fails either way.
    BufferHolder reply;
    EXPECT_NE(0, receive_frame(matrix_ssl_transport, reply)) << mode;
    EXPECT_EQ(0, matrix_ssl_close(0));
  }
}

// A binary HTTP post of an XML document to `path`, as the terminal frames it.
std::vector<std::uint8_t> http_post(const std::string& path, const std::vector<std::uint8_t>& doc) {
  const std::string type = "text/xml";
  std::vector<std::uint8_t> out{0x61, static_cast<std::uint8_t>(path.size()),
                                static_cast<std::uint8_t>(type.size() + 1)};
  out.insert(out.end(), path.begin(), path.end());
  out.insert(out.end(), type.begin(), type.end());
  out.push_back(0);
  out.insert(out.end(), doc.begin(), doc.end());
  return out;
}

// The gateway's replies: a bare status, no content, an XML document.
std::vector<std::uint8_t> status_reply(std::uint8_t status) { return {0x04, status}; }
const std::vector<std::uint8_t> kNoContent{0x04, 0x24, 0x00};
std::vector<std::uint8_t> xml_reply(const std::vector<std::uint8_t>& doc) {
  std::vector<std::uint8_t> out{0x04, 0x20, 9, 't', 'e', 'x', 't', '/', 'x', 'm', 'l', 0};
  out.insert(out.end(), doc.begin(), doc.end());
  return out;
}

// Posts refused for a while: the first COUNT posts to a path are answered
// with the status asked for (404 when none) or a document no reader takes,
// each refusal a line of the log, and none touches the books: a refused
// sale is not approved, a refused reconciliation or record file reconciles
// nothing. The posts after them are answered from the books.
TEST_F(GatewayTest, PostsRefusedForAWhileAreAnsweredFromTheBooksAfter) {
  using namespace gateway_docs;
  struct Post {
    const char* path;
    bytes doc;
    bytes reply;
  };
  struct Case {
    const char* what;
    std::vector<std::string> refuse;  // after "--refuse-post"
    std::vector<Post> posts;
    std::vector<std::string> logged, not_logged;
  };
  const bytes day = totals("5", "5", {{1, 1000}});
  const Case cases[] = {
      {"a reconciliation refused with 404",
       {"/vas/reconciliation", "1"},
       {{"/vas/txn", sale("5", "1000"), kNoContent},
        {"/vas/reconciliation", day, status_reply(0x44)},
        {"/vas/reconciliation", day, xml_reply(::gateway::recon_reply("ok", "5", "5"))}},
       {"\nrefused post /vas/reconciliation (1 of 1): status 404\n", "\nreconciled 5 1000\n"},
       {"repeat 5"}},
      {"two reconciliations refused with 500",
       {"/vas/reconciliation", "2", "500"},
       {{"/vas/txn", sale("5", "1000"), kNoContent},
        {"/vas/reconciliation", day, status_reply(0x60)},
        {"/vas/reconciliation", day, status_reply(0x60)},
        {"/vas/reconciliation", day, xml_reply(::gateway::recon_reply("ok", "5", "5"))}},
       {"\nrefused post /vas/reconciliation (1 of 2): status 500\n",
        "\nrefused post /vas/reconciliation (2 of 2): status 500\n", "\nreconciled 5 1000\n"},
       {"repeat 5"}},
      {"a reconciliation answered with garbage",
       {"/vas/reconciliation", "1", "garbage"},
       {{"/vas/txn", sale("5", "1000"), kNoContent},
        {"/vas/reconciliation", day, xml_reply({3, 1, 4, 0, 0x03, 'g', 'a', 'r', 'b', 'a', 'g', 'e', 0})},
        {"/vas/reconciliation", day, xml_reply(::gateway::recon_reply("ok", "5", "5"))}},
       {"\nrefused post /vas/reconciliation (1 of 1): garbage document\n", "\nreconciled 5 1000\n"},
       {"repeat 5"}},
      // The record file sent again after its refusal reconciles its sale the
      // first time, not as a repeat.
      {"a record file refused",
       {"/vas/reconciliation", "1"},
       {{"/vas/txn", sale("5", "1000"), kNoContent},
        {"/vas/reconciliation", records({{"5", "1000"}}), status_reply(0x44)},
        {"/vas/reconciliation", records({{"5", "1000"}}), xml_reply(::gateway::recon_reply("ok"))}},
       {"\nrefused post /vas/reconciliation (1 of 1): status 404\n", "\nreconciled 5 1000\n"},
       {"repeat 5"}},
      // The refused sale is not in the books: the day of the other one alone
      // is theirs.
      {"a sale refused",
       {"/vas/txn", "1", "503"},
       {{"/vas/txn", sale("5", "1000"), status_reply(0x63)},
        {"/vas/txn", sale("6", "234"), kNoContent},
        {"/vas/reconciliation", totals("5", "6", {{1, 234}}), xml_reply(::gateway::recon_reply("ok", "5", "6"))}},
       {"\nrefused post /vas/txn (1 of 1): status 503\n", "\nreconciled 6 234\n"},
       {"reconciled 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{"--pages", ::testing::TempDir(), "--reconcile", "/vas/txn", "--refuse-post"};
    args.insert(args.end(), c.refuse.begin(), c.refuse.end());
    GatewayProcess gw(ZUK_TEST_GATEWAY, args, false);
    ASSERT_NE(0, gw.port());
    const ssl_transport& t = g_socket_ssl_transport;
    ssl_config cfg = config(gw.port());
    ASSERT_EQ(0, t.ssl_open(&cfg));
    login(t);
    for (const Post& p : c.posts) {
      send_frame(t, http_post(p.path, p.doc));
      BufferHolder reply;
      ASSERT_EQ(0, receive_frame(t, reply)) << p.path;
      EXPECT_EQ(p.reply, reply.buffer) << p.path;
    }
    EXPECT_EQ(0, t.ssl_close(0));
    const std::string log = gw.log();
    for (const std::string& line : c.logged) EXPECT_NE(std::string::npos, log.find(line)) << line << log;
    for (const std::string& text : c.not_logged) EXPECT_EQ(std::string::npos, log.find(text)) << text << log;
  }
}

TEST_F(GatewayTest, LongTrustedTextFromTheVariablesReachesTheHandshake) {
  const auto& pki = test_pki_get();
  // The trusted certificate comes last, after more than 4,095 characters.
  std::string bundle;
  while (bundle.size() < 5000) bundle += pki.other_ca.cert_pem;
  bundle += pki.ca.cert_pem;
  test_tls_server server(pki.good);
  ASSERT_TRUE(server.ready());
  media_test::set_socket_defaults();
  media_test::vars()["cvgw.certificate"] = bundle;
  media_test::vars()["terminal.certificate"] = "";
  media_test::vars()["terminal.privkey"] = "";
  EXPECT_EQ(0, net_connection_connected(0, "127.0.0.1", server.port()));
  EXPECT_EQ(0, net_connection_down(1));
}

}  // namespace
