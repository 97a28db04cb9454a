// The initialisation against the test gateway as an initialisation service:
// the walk over "cvgw.init_list", the frames sent, the password stored before
// its acknowledgement, and every way an attempt fails.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "browser/initm/blank_init.h"
#include "browser/initm/initm_test_hooks.h"
#include "network/media/net_connection.h"
#include "platforms/terminal/network/gcl_connection.h"
#include "tests/network/media/gateway/gateway_process.h"
#include "tests/platforms/terminal/tls_fixture.h"
#include "tests/support/power_cycle.h"
#include "tests/varlib/varlib_fixture.h"
#include "utils/common/progress_bar.h"
#include "varlib/varlib_access.h"

namespace {

// The gateway as an initialisation service in `mode`, handing out `password`.
class InitGateway : public GatewayProcess {
 public:
  explicit InitGateway(const std::string& mode, const std::string& password = "pw1")
      : GatewayProcess(ZUK_TEST_GATEWAY, {"--mode", mode, "--password", password}, true) {}
  // The gateway's address in the "ip:port" form of a "cvgw.init_list" item.
  std::string item() const { return "127.0.0.1:" + std::to_string(port()); }
};

// A loopback port nobody listens on.
int closed_port() {
  // Binding to port 0 lets the system choose a free port, getsockname reads it back, and closing
  // the socket without ever listening leaves connections to it refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// One identity frame as the gateway records it.
std::string frame(const std::string& text) {
  // The length comes before the text, so "OK" is expected as "frame 2 OK" and a newline.
  return "frame " + std::to_string(text.size()) + ' ' + text + '\n';
}

// Each test starts from a committed set of variables with an empty password, and its network sends
// pass through a counting hook. Tests fill in "cvgw.init_list" and call blank_configure.
class Initm : public VarlibTest {
 protected:
  // The send hook is a lambda without captures, so whatever it shares with the tests has to be
  // static. SetUp resets these values, since they outlive a single test.
  static inline std::string password_at_ok;  // "terminal.password" committed when "OK" went out
  static inline int sends = 0, fail_send = 0;
  static inline const NetworkOps* real = nullptr;
  static inline NetworkOps counting{};

  void SetUp() override {
    zuk_test::power_cycle();
    VarlibTest::SetUp();
    set("cvbr.connection.endstate", "down");
    set("ip.ssl", "yes");
    set("cvgw.timeout", "30");
    set("ppp.login", "");
    set("ppp.password", "");
    set("ppp.authtype", "chap");
    set("ip.media", "socket");
    set("ip.retries", "1");
    set("ip.conn_timeout", "20");
    set("cvgw.certificate.strict", "yes");
    set("cvgw.certificate", test_pki_get().ca.cert_pem);
    set("terminal.certificate", "");
    set("terminal.privkey", "");
    set("terminal.password", "");
    set("terminal.itid", "T1");
    // Built in: declared, they read the terminal's identity.
    ASSERT_EQ(0, declare_string(system_scope, "terminal.serial_number", ""));
    ASSERT_EQ(0, declare_string(system_scope, "terminal.part_number", ""));
    // Left undeclared when a derived fixture says so, which makes the variable unreadable for
    // blank_configure.
    if (declare_pin()) set("cvbr.pin_init", "1234");
    set("cvgw.ip", "");
    // An empty address and port 0 here, so the values found after a run are the ones
    // blank_configure stored.
    ASSERT_EQ(0, declare_int(system_scope, "cvgw.port", 0));
    set("cvgw.init_list", "");
    set("cvgw.def_ip_ports", "10.1.1.1:4001;10.2.2.2:4002");
    // Starts the test with nothing pending; committed_password reports a password only while the
    // scope has no uncommitted change.
    ASSERT_EQ(0, VarlibCommit(system_scope));
    password_at_ok.clear();
    sends = 0;
    fail_send = 0;
    // Every send goes through here: it notes what was committed when "OK"
    // left and fails the send asked to.
    real = net_connection_set_network(nullptr);
    // Copies the whole table and replaces only send, so the other operations still run as they
    // are.
    counting = *real;
    counting.send = [](std::uint32_t id, const std::uint8_t* data, std::uint32_t size,
                       nt_progress_fn progress) {
      // Counted before the comparison below, so the first send is number 1 and a fail_send of 0
      // fails none.
      ++sends;
      // Eight bytes precede the text, so "OK" makes 10. The size is tested first, which keeps the
      // read at offset 8 in range, and the text is compared too because other two-character texts,
      // such as "T1", are as long.
      if (size == 10 && std::string(reinterpret_cast<const char*>(data) + 8, 2) == "OK")
        password_at_ok = committed_password();
      // Returns before forwarding, so the gateway never receives the failed frame.
      if (sends == fail_send) return -1;
      return real->send(id, data, size, progress);
    };
    net_connection_set_network(&counting);
    key_wait_start(20);
  }
  void TearDown() override {
    key_wait_stop();
    net_connection_set_network(nullptr);
    VarlibTest::TearDown();
    zuk_test::power_cycle();
  }

  // Writes the variable if it exists and declares it otherwise, so SetUp and the tests can both
  // use it in any order.
  static void set(const char* name, const std::string& value) {
    if (VarlibExists(system_scope, name, 0) != 0) {
      ASSERT_LE(0, VarlibWriteString(system_scope, name, value.c_str())) << name;
    } else {
      ASSERT_EQ(0, declare_string(system_scope, name, value.c_str())) << name;
    }
  }
  // The password, once nothing of the system scope is left to commit.
  static std::string committed_password() {
    // The modified flag covers the whole scope, so a pending change to any variable gives the
    // marker text, which no test uses as a password.
    return system_scope->modified ? "(not committed)" : read_string(system_scope, "terminal.password");
  }
  virtual bool declare_pin() const { return true; }
  static std::string password() { return read_string(system_scope, "terminal.password"); }
};

TEST_F(Initm, APasswordIsStoredCommittedAndAcknowledged) {
  InitGateway gw("init");
  ASSERT_NE(0, gw.port());
  set("cvgw.init_list", gw.item());
  EXPECT_EQ(0, blank_configure());
  EXPECT_EQ("pw1", password());
  EXPECT_EQ("pw1", password_at_ok);
  const std::string serial = read_string(system_scope, "terminal.serial_number");
  const std::string part = read_string(system_scope, "terminal.part_number");
  // The order is fixed: terminal id, serial number, pin, part number, and "OK" only after the
  // password has arrived.
  EXPECT_EQ(frame("T1") + frame(serial) + frame("1234") + frame(part) + frame("OK"), gw.log());
  // The address stored is the item of "cvgw.def_ip_ports" at the same position as the gateway that
  // answered, here the first.
  EXPECT_EQ("10.1.1.1", read_string(system_scope, "cvgw.ip"));
  EXPECT_EQ(4001, read_int(system_scope, "cvgw.port"));
  // Kept over a restart: it was committed.
  restart();
  EXPECT_EQ("pw1", password());
}

TEST_F(Initm, ARefusedGatewayGivesWayToTheNext) {
  InitGateway refusing("refuse");
  InitGateway gw("init");
  ASSERT_NE(0, gw.port());
  set("cvgw.init_list", refusing.item() + ";" + gw.item());
  EXPECT_EQ(0, blank_configure());
  EXPECT_EQ("pw1", password());
  // The second gateway answered, so the second address item is taken.
  EXPECT_EQ("10.2.2.2", read_string(system_scope, "cvgw.ip"));
  EXPECT_EQ(4002, read_int(system_scope, "cvgw.port"));
  EXPECT_EQ(std::string::npos, refusing.log().find("frame"));
}

TEST_F(Initm, AGatewayWithoutItsAddressItemEndsTheWalk) {
  InitGateway refusing("refuse");
  InitGateway gw("init");
  set("cvgw.init_list", refusing.item() + ";" + gw.item());
  // The second gateway answers, but its item has no address of its own.
  const std::pair<const char*, int> cases[] = {{"10.1.1.1:4001", -32511}, {"10.1.1.1:4001;10.2.2.2", -32510}};
  for (const auto& [items, code] : cases) {
    set("cvgw.def_ip_ports", items);
    EXPECT_EQ(code, blank_configure()) << items;
    EXPECT_EQ("", password()) << items;
  }
  // The second gateway is running, yet gets no identity: its address item is checked before any
  // frame is sent.
  EXPECT_EQ(std::string::npos, gw.log().find("frame")) << gw.log();
}

TEST_F(Initm, WithoutAGatewayToAnswerTheWalkEnds) {
  struct Case {
    std::string list;
    int code;
  };
  // Only the closed port is a well-formed item, so it alone gets as far as connecting and yields
  // -32511. The empty list, the missing port, the trailing letter and the ports outside 1 to 65535
  // all fail in parsing with -32510.
  const Case cases[] = {
      {"", -32510},
      {"127.0.0.1:" + std::to_string(closed_port()), -32511},
      {"127.0.0.1", -32510},
      {"127.0.0.1:80x", -32510},
      {"127.0.0.1:70000", -32510},
      {"127.0.0.1:0", -32510},
  };
  for (const Case& c : cases) {
    set("cvgw.init_list", c.list);
    cvbr_error_code = 0;
    // Emptied for each case, so the message checked below cannot be left over from the one before.
    posted.clear();
    EXPECT_EQ(c.code, blank_configure()) << c.list;
    EXPECT_EQ("", password()) << c.list;
    // The failure's text reaches the trace and the system log.
    ASSERT_FALSE(posted.empty()) << c.list;
    EXPECT_NE(
        std::string::npos,
        posted.back().message.find(c.code == -32510 ? "Can not parse init IP:port."
                                                    : "Can't connect to the Gateway or initialize Browser."))
        << c.list;
  }
}

// The first gateway fails in a different way each time: an id that is too long, an empty password,
// a closed connection. The second hands out "pw2", which shows who supplied the password.
TEST_F(Initm, AnAttemptThatFailsBeforeTheCommitMovesOnAndStoresNothing) {
  struct Case {
    const char* mode;
    std::string itid;
  };
  for (const Case& c :
       {Case{"init", std::string(57, 'I')}, Case{"init-empty", "T1"}, Case{"init-close", "T1"}}) {
    InitGateway failing(c.mode);
    InitGateway gw("init", "pw2");
    ASSERT_NE(0, gw.port());
    set("terminal.itid", c.itid);
    set("terminal.password", "old");
    // "old" is committed, so a password lost or overwritten by a failed attempt would show.
    ASSERT_EQ(0, VarlibCommit(system_scope));
    set("cvgw.init_list", failing.item() + ";" + gw.item());
    if (c.itid.size() >= 57) {
      // Refused before it is sent, so the next gateway is refused too.
      EXPECT_EQ(-32511, blank_configure()) << c.mode;
      EXPECT_EQ("old", password());
      EXPECT_EQ(std::string::npos, failing.log().find(c.itid));
      continue;
    }
    EXPECT_EQ(0, blank_configure()) << c.mode;
    EXPECT_EQ("pw2", password()) << c.mode;
  }
  // 56 characters still go.
  InitGateway gw("init");
  set("terminal.itid", std::string(56, 'I'));
  set("cvgw.init_list", gw.item());
  // Together with the 57-character case above, this pins the limit: 56 is the longest id sent.
  EXPECT_EQ(0, blank_configure());
  EXPECT_NE(std::string::npos, gw.log().find(frame(std::string(56, 'I'))));
}

TEST_F(Initm, AFailedAcknowledgementKeepsThePasswordAndEndsTheWalk) {
  InitGateway first("init");
  InitGateway second("init", "pw2");
  set("cvgw.init_list", first.item() + ";" + second.item());
  fail_send = 5;  // four identity frames, then "OK"
  // The password was committed before "OK" was sent, so the failure cannot take it back. Its own
  // code, -32508, ends the walk, and the second gateway's empty log shows it was not asked.
  EXPECT_EQ(-32508, blank_configure());
  EXPECT_EQ("pw1", password());
  restart();
  EXPECT_EQ("pw1", password());
  EXPECT_EQ("", second.log());
}

TEST_F(Initm, AFailedCommitIsUndoneAndTheNextGatewayAsked) {
  InitGateway first("init");
  InitGateway second("init", "pw2");
  set("terminal.password", "old");
  ASSERT_EQ(0, VarlibCommit(system_scope));
  set("cvgw.init_list", first.item() + ";" + second.item());
  // Static, so that the lambda can count without a capture; set to zero again before each use.
  static int commits = 0;
  commits = 0;
  initm_set_commit([](tml_scope* scope) { return ++commits == 1 ? -1 : VarlibCommit(scope); });
  EXPECT_EQ(0, blank_configure());
  // One commit per gateway: the first is made to fail, the second goes through to VarlibCommit.
  EXPECT_EQ(2, commits);
  EXPECT_EQ("pw2", password());
  // The first gateway never got its acknowledgement.
  EXPECT_EQ(std::string::npos, first.log().find(frame("OK")));

  // Alone, the failure is the walk's end.
  commits = 0;
  initm_set_commit([](tml_scope*) { return -1; });
  set("cvgw.init_list", first.item());
  EXPECT_EQ(-32511, blank_configure());
  // This gateway hands out "pw1", so finding "pw2" shows that the value written before the failed
  // commit was put back.
  EXPECT_EQ("pw2", password());
}

// Leaves "cvbr.pin_init" undeclared and keeps the rest of the setup. SetUp runs on the finished
// object, so its call to declare_pin reaches this override.
class InitmWithoutPin : public Initm {
 protected:
  bool declare_pin() const override { return false; }
};

TEST_F(InitmWithoutPin, AnUnreadableVariableStopsBeforeAnyGateway) {
  InitGateway gw("init");
  set("cvgw.init_list", gw.item());
  EXPECT_EQ(-32502, blank_configure());
  // The log is empty although the gateway is up and listed, so the identity variables are read
  // before any connection is made.
  EXPECT_EQ("", gw.log());
}

}  // namespace
