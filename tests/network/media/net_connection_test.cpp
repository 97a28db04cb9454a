/*
 * Runs the network connection module against a fake set of network operations. The tests write
 * state words or call net_connection_connected directly, then compare return codes, the state word
 * read back and the fake's counts of opens, connects, disconnects and closes. Where a link takes
 * time to come up, a test sets the fake's status by hand and calls net_conn_periodical_update to
 * let the module react. The counts are absolute, so each test relies on starting with them at
 * zero.
 */
#include "network/media/net_connection.h"

#include <string>

#include "tests/network/media/fake_network.h"

namespace {

using media_test::fake;
using media_test::vars;

class NetConnectionTest : public media_test::NetTest {};

TEST_F(NetConnectionTest, StateWordsOtherThanDownUpConnectedAreRefused) {
  // "Up" is in the list because the words are matched with their case: just "up" is taken.
  for (const char* word : {"going up", "error", "connecting", "invalid_socket", "Up", "sideways"}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(NET_ERR_STATE_WORD, net_connection_state_write(word));
  }
  // An empty or null word is no error but changes nothing: no open is made and the state stays
  // "down".
  EXPECT_EQ(0, net_connection_state_write(""));
  EXPECT_EQ(0, net_connection_state_write(nullptr));
  EXPECT_EQ(0, fake().opens);
  EXPECT_STREQ("down", net_connection_state_read());
}

TEST_F(NetConnectionTest, UpAndConnectedOpenConfigureAndConnect) {
  struct Case {
    const char* word;
    nt_predial_mode pdial;
  };
  // The second word runs on the connection the first one left. The pre-dial mode differs between
  // them, yet the open count stays 1, so a new mode alone does not reopen.
  for (const Case c : {Case{"up", NT_PDIAL_UP}, Case{"connected", NT_PDIAL_SOCKETS}}) {
    SCOPED_TRACE(c.word);
    ASSERT_EQ(0, net_connection_state_write(c.word));
    EXPECT_EQ(c.pdial, fake().last_pdial);
    EXPECT_EQ("127.0.0.1", fake().last_ip);
    EXPECT_EQ(4433, fake().last_port);
    EXPECT_EQ(34u, fake().last_digest.size());
  }
  EXPECT_EQ(1, fake().opens);  // the configuration did not change: kept open
  EXPECT_STREQ("connected", net_connection_state_read());
  EXPECT_STREQ("10.0.0.1", net_get_cvgw_ip());
  EXPECT_STREQ("10.0.0.2", net_get_local_ip());
}

TEST_F(NetConnectionTest, ChangedConfigurationReopens) {
  ASSERT_EQ(0, net_connection_connected(1, "127.0.0.1", 1));
  // Both calls pass the same arguments, so this answer alone causes the close and the second open.
  fake().check_cfg_answer = 3;
  ASSERT_EQ(0, net_connection_connected(1, "127.0.0.1", 1));
  EXPECT_EQ(2, fake().opens);
  EXPECT_EQ(1, fake().closes);
}

TEST_F(NetConnectionTest, DownThenUpWhileGoingUpKeepsTheLink) {
  ASSERT_EQ(0, net_connection_state_write("up"));
  fake().status = NT_ST_GOING_UP;
  // While the link is going up, "down" is accepted but no disconnect is made yet.
  EXPECT_EQ(0, net_connection_state_write("down"));
  EXPECT_EQ(0, fake().disconnects);
  EXPECT_EQ(0, net_connection_state_write("up"));
  EXPECT_EQ(1, fake().connects);  // no new connect: the coming link is kept
  fake().status = NT_ST_CONNECTED;
  // The "up" above withdrew the earlier "down", so reaching NT_ST_CONNECTED must not carry it out
  // late.
  net_conn_periodical_update();
  EXPECT_EQ(0, fake().disconnects);
}

TEST_F(NetConnectionTest, DownAloneWhileGoingUpDropsTheLinkOnceConnected) {
  ASSERT_EQ(0, net_connection_state_write("up"));
  fake().status = NT_ST_GOING_UP;
  ASSERT_EQ(0, net_connection_state_write("down"));
  net_conn_periodical_update();
  fake().status = NT_ST_UP;
  // The pending "down" outlasts updates in both NT_ST_GOING_UP and NT_ST_UP; the disconnect and
  // close come at NT_ST_CONNECTED.
  net_conn_periodical_update();
  EXPECT_EQ(0, fake().disconnects);
  fake().status = NT_ST_CONNECTED;
  net_conn_periodical_update();
  EXPECT_EQ(1, fake().disconnects);
  EXPECT_EQ(1, fake().closes);
  EXPECT_STREQ("down", net_connection_state_read());
}

TEST_F(NetConnectionTest, DownOnAnOpenLinkDisconnects) {
  ASSERT_EQ(0, net_connection_state_write("connected"));
  ASSERT_EQ(0, net_connection_state_write("down"));
  EXPECT_EQ(1, fake().disconnects);
  EXPECT_STREQ("down", net_connection_state_read());
  EXPECT_STREQ("unknown", net_get_cvgw_ip());
}

TEST_F(NetConnectionTest, AddressesAreUnknownBeforeOpen) {
  EXPECT_STREQ("unknown", net_get_cvgw_ip());
  EXPECT_STREQ("unknown", net_get_local_ip());
}

TEST_F(NetConnectionTest, SendAndReceiveOnAClosedNetworkMoveNothing) {
  BufferHolder out;
  out.buffer = {1, 2, 3};
  EXPECT_EQ(0, net_send_data(&out));
  EXPECT_TRUE(fake().sent.empty());
  fake().incoming = {9, 9};
  BufferHolder in;
  // Room for two bytes is offered, but the size must be 0 afterwards and the fake's read position
  // must not move.
  in.buffer.resize(2);
  EXPECT_EQ(0, net_recv_data(&in));
  EXPECT_EQ(0u, in.size());
  EXPECT_EQ(0u, fake().read_at);
}

TEST_F(NetConnectionTest, MissingVariablesGive33403) {
  for (const char* name : {"ip.media", "cvgw.timeout", "ip.retries", "cvgw.certificate", "terminal.privkey",
                           "cvgw.ip", "cvgw.port"}) {
    SCOPED_TRACE(name);
    zuk_test::power_cycle();
    net_connection_set_network(&media_test::kFakeOps);
    media_test::set_socket_defaults();
    // Erased after the defaults are set again, so that each pass lacks the one named variable.
    vars().erase(name);
    EXPECT_EQ(NET_ERR_CONFIG_VAR, net_connection_state_write("connected"));
  }
}

TEST_F(NetConnectionTest, CertificatesAndKeyReachTlsWhole) {
  // Around the reader's first room (4,096 bytes with its terminator) and well past it.
  for (const std::size_t length : {std::size_t{4094}, std::size_t{4095}, std::size_t{5000}, std::size_t{8000}}) {
    SCOPED_TRACE(length);
    std::string text(length, 'x');
    text.back() = 'E';  // a cut text loses its end
    vars()["cvgw.certificate"] = text;
    // The prefixes tell the three texts apart and shift the lengths: 4094 characters fit the first
    // room with their terminator, while "TC" makes them 4096, which no longer fit.
    vars()["terminal.certificate"] = "TC" + text;
    vars()["terminal.privkey"] = "PK" + text;
    ASSERT_EQ(0, net_connection_connected(1, "127.0.0.1", 1));
    EXPECT_EQ(text, fake().last_ca);
    EXPECT_EQ("TC" + text, fake().last_term_cert);
    EXPECT_EQ("PK" + text, fake().last_pkey);
  }
}

TEST_F(NetConnectionTest, NotOpenedCannotConnect) {
  vars()["terminal.password"] = "";
  // The first argument alone decides between these two calls: 1 fails with -33203, 0 passes.
  EXPECT_EQ(-33203, net_connection_connected(1, "127.0.0.1", 1));
  EXPECT_EQ(0, net_connection_connected(0, "127.0.0.1", 1));  // set-up connection: no digest needed
}

}  // namespace
