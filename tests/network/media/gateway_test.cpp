// The transports against the test gateway: the login digest as the first
// frame, frames answered in order (compressed or not), posts without reply,
// and a gateway that resets or talks garbage; posts refused for a while and
// then answered, by rules for days and record files apart; and the
// connection's TLS settings from the variables through to a handshake.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// A post to the gateway and the reply it must get.
struct Post {
  const char* path;
  gateway_docs::bytes doc;
  gateway_docs::bytes reply;
};

// The lines the gateway wrote of its own into its log (its books' and its
// refusals'), in order; the records of what it received are skipped whole,
// since their bytes may hold any character.
std::vector<std::string> gateway_lines(const std::string& log) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t eol = std::min(log.find('\n', at), log.size());
    std::istringstream words(log.substr(at, eol - at));
    std::string what, size;
    words >> what >> size;
    if (what == "post") words >> size;  // after the address
    const std::size_t header = log.find(' ' + size + ' ', at);
    if ((what == "login" || what == "frame" || what == "post") && header != std::string::npos &&
        !size.empty() && std::all_of(size.begin(), size.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      at = header + size.size() + 2 + std::stoul(size) + 1;
      continue;
    }
    out.push_back(log.substr(at, eol - at));
    at = eol + 1;
  }
  return out;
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

  // A gateway keeping the books of the sales posted to "/vas/txn", with a
  // "--refuse-post" option per rule (its words after the option), sent
  // `posts` in order over one connection, each reply checked; its log.
  static void post_all(const std::vector<std::vector<std::string>>& rules, const std::vector<Post>& posts,
                       std::string& log) {
    std::vector<std::string> args{"--pages", ::testing::TempDir(), "--reconcile", "/vas/txn"};
    for (const auto& rule : rules) {
      args.push_back("--refuse-post");
      args.insert(args.end(), rule.begin(), rule.end());
    }
    GatewayProcess gw(ZUK_TEST_GATEWAY, args, false);
    ASSERT_NE(0, gw.port());
    const ssl_transport& t = g_socket_ssl_transport;
    ssl_config cfg = config(gw.port());
    ASSERT_EQ(0, t.ssl_open(&cfg));
    login(t);
    for (std::size_t i = 0; i < posts.size(); ++i) {
      send_frame(t, http_post(posts[i].path, posts[i].doc));
      BufferHolder reply;
      ASSERT_EQ(0, receive_frame(t, reply)) << "post " << i << " to " << posts[i].path;
      EXPECT_EQ(posts[i].reply, reply.buffer) << "post " << i << " to " << posts[i].path;
    }
    EXPECT_EQ(0, t.ssl_close(0));
    log = gw.log();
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

// Posts refused for a while: the first COUNT posts to a path are answered
// with the status asked for (404 when none) or a document no reader takes,
// each refusal a line of the log, and none touches the books: a refused
// sale is not approved, a refused reconciliation or record file reconciles
// nothing. The posts after them are answered from the books.
TEST_F(GatewayTest, PostsRefusedForAWhileAreAnsweredFromTheBooksAfter) {
  using namespace gateway_docs;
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
       {"\nrefused post /vas/reconciliation day (1 of 1): status 404\n", "\nreconciled 5 1000\n"},
       {"repeat 5"}},
      {"two reconciliations refused with 500",
       {"/vas/reconciliation", "2", "500"},
       {{"/vas/txn", sale("5", "1000"), kNoContent},
        {"/vas/reconciliation", day, status_reply(0x60)},
        {"/vas/reconciliation", day, status_reply(0x60)},
        {"/vas/reconciliation", day, xml_reply(::gateway::recon_reply("ok", "5", "5"))}},
       {"\nrefused post /vas/reconciliation day (1 of 2): status 500\n",
        "\nrefused post /vas/reconciliation day (2 of 2): status 500\n", "\nreconciled 5 1000\n"},
       {"repeat 5"}},
      {"a reconciliation answered with garbage",
       {"/vas/reconciliation", "1", "garbage"},
       {{"/vas/txn", sale("5", "1000"), kNoContent},
        {"/vas/reconciliation", day, xml_reply({3, 1, 4, 0, 0x03, 'g', 'a', 'r', 'b', 'a', 'g', 'e', 0})},
        {"/vas/reconciliation", day, xml_reply(::gateway::recon_reply("ok", "5", "5"))}},
       {"\nrefused post /vas/reconciliation day (1 of 1): garbage document\n", "\nreconciled 5 1000\n"},
       {"repeat 5"}},
      // The record file sent again after its refusal reconciles its sale the
      // first time, not as a repeat.
      {"a record file refused",
       {"/vas/reconciliation", "1"},
       {{"/vas/txn", sale("5", "1000"), kNoContent},
        {"/vas/reconciliation", records({{"5", "1000"}}), status_reply(0x44)},
        {"/vas/reconciliation", records({{"5", "1000"}}), xml_reply(::gateway::recon_reply("ok"))}},
       {"\nrefused post /vas/reconciliation file (1 of 1): status 404\n", "\nreconciled 5 1000\n"},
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
    std::string log;
    ASSERT_NO_FATAL_FAILURE(post_all({c.refuse}, c.posts, log));
    for (const std::string& line : c.logged) EXPECT_NE(std::string::npos, log.find(line)) << line << log;
    for (const std::string& text : c.not_logged) EXPECT_EQ(std::string::npos, log.find(text)) << text << log;
  }
}

// Rules for the two kinds of post to the reconciliation address: one with
// "days" or "files" refuses that kind alone, the other going to the books;
// rules for the same path refuse in the order given, each its own count;
// one with neither refuses both. After two sales (5 for 10.00, 6 for 2.34)
// the gateway writes, in order, a line per refusal naming the day or file
// and how it was refused, and the books' lines of the posts taken alone:
// a day or file refused and sent again reconciles its sales once.
TEST_F(GatewayTest, RulesRefuseDaysAndRecordFilesApartInTheirOrder) {
  using namespace gateway_docs;
  const char* const r = "/vas/reconciliation";
  const bytes day5 = totals("5", "5", {{1, 1000}}), day6 = totals("6", "6", {{1, 234}});
  const bytes file5 = records({{"5", "1000"}}), file6 = records({{"6", "234"}});
  const bytes taken5 = xml_reply(::gateway::recon_reply("ok", "5", "5")),
              taken6 = xml_reply(::gateway::recon_reply("ok", "6", "6")),
              file_taken = xml_reply(::gateway::recon_reply("ok"));
  const bytes garbage = xml_reply({3, 1, 4, 0, 0x03, 'g', 'a', 'r', 'b', 'a', 'g', 'e', 0});
  const std::string day5_ok = "reconciliation 5..5 1 1000 ok", day6_ok = "reconciliation 6..6 1 234 ok",
                    sale5 = "reconciled 5 1000", sale6 = "reconciled 6 234";
  const auto refused = [&](const std::string& kind, const std::string& of, const std::string& how) {
    return "refused post " + std::string(r) + " " + kind + " (" + of + "): " + how;
  };
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> rules;  // each after "--refuse-post"
    std::vector<Post> posts;                      // after the two sales
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"days: the day refused, a record file taken meanwhile",
       {{r, "1", "days"}},
       {{r, day5, status_reply(0x44)}, {r, file6, file_taken}, {r, day5, taken5}},
       {refused("day", "1 of 1", "status 404"), sale6, day5_ok, sale5}},
      {"files: the record file refused with garbage, a day taken meanwhile",
       {{r, "1", "garbage", "files"}},
       {{r, file5, garbage}, {r, day6, taken6}, {r, file5, file_taken}},
       {refused("file", "1 of 1", "garbage document"), day6_ok, sale6, sale5}},
      {"files: one refused with garbage, then two with 404",
       {{r, "1", "garbage", "files"}, {r, "2", "files"}},
       {{r, file5, garbage},
        {r, day6, taken6},
        {r, file5, status_reply(0x44)},
        {r, file5, status_reply(0x44)},
        {r, file5, file_taken}},
       {refused("file", "1 of 1", "garbage document"), day6_ok, sale6,
        refused("file", "1 of 2", "status 404"), refused("file", "2 of 2", "status 404"), sale5}},
      {"days: two refused with 404, then one with garbage",
       {{r, "2", "days"}, {r, "1", "garbage", "days"}},
       {{r, day5, status_reply(0x44)},
        {r, file6, file_taken},
        {r, day5, status_reply(0x44)},
        {r, day5, garbage},
        {r, day5, taken5}},
       {refused("day", "1 of 2", "status 404"), sale6, refused("day", "2 of 2", "status 404"),
        refused("day", "1 of 1", "garbage document"), day5_ok, sale5}},
      {"neither: a day and a record file refused by the one rule",
       {{r, "2", "500"}},
       {{r, day5, status_reply(0x60)},
        {r, file6, status_reply(0x60)},
        {r, file6, file_taken},
        {r, day5, taken5}},
       {refused("day", "1 of 2", "status 500"), refused("file", "2 of 2", "status 500"), sale6, day5_ok,
        sale5}},
      {"a day passes a files rule to the next rule",
       {{r, "1", "files"}, {r, "1", "503"}},
       {{r, day5, status_reply(0x63)},
        {r, file6, status_reply(0x44)},
        {r, file6, file_taken},
        {r, day5, taken5}},
       {refused("day", "1 of 1", "status 503"), refused("file", "1 of 1", "status 404"), sale6, day5_ok,
        sale5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Post> posts{{"/vas/txn", sale("5", "1000"), kNoContent},
                            {"/vas/txn", sale("6", "234"), kNoContent}};
    posts.insert(posts.end(), c.posts.begin(), c.posts.end());
    std::string log;
    ASSERT_NO_FATAL_FAILURE(post_all(c.rules, posts, log));
    EXPECT_EQ(c.lines, gateway_lines(log));
  }
}

// The gateway's exit status on a command line (after its port file): 2
// when it wrote its usage; -1 when it did not exit within five seconds, as
// one that took the line and serves, or died of a signal.
int exit_status(const std::vector<std::string>& args) {
  const std::string port_file = ::testing::TempDir() + "refusal_rules_port";
  std::vector<std::string> argv_text{ZUK_TEST_GATEWAY, "--port-file", port_file};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
  }
  int status = 0;
  for (int i = 0; i < 250; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  std::remove(port_file.c_str());
  return -1;
}

// A rule's words read one way only: a kind after the way it refuses, for
// the reconciliation address alone, and nothing after it.
TEST_F(GatewayTest, RefusalRulesThatCannotBeReadStopTheGateway) {
  const std::vector<std::string> lines[] = {
      {"--refuse-post", "/vas/txn", "1", "days"},                                 // one kind only there
      {"--refuse-post", "/vas/reconciliation", "1", "files", "404"},              // the way after the kind
      {"--refuse-post", "/vas/reconciliation", "1", "garbage", "days", "files"},  // two kinds
      {"--refuse-post", "/vas/reconciliation", "1", "day"},                       // no such way or kind
      {"--refuse-post", "/vas/reconciliation", "days"},                           // no count
  };
  for (const auto& line : lines) {
    std::string text;
    for (const std::string& word : line) text += word + " ";
    EXPECT_EQ(2, exit_status(line)) << text;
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
