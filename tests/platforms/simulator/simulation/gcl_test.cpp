/*
 * Checks the order in which a connection runs its callbacks, what each medium leaves in the stored
 * configuration, and the address and channel list services. Recording callbacks append one letter
 * each to a shared string, so a whole run can be compared as text, such as "pdcl" for a first
 * attempt that succeeds. The callbacks also read two shared controls, which a test sets before it
 * starts the connection. The fixture resets the module state and all three shared values before
 * each of its tests.
 */
#include "platforms/simulator/simulation/api/gcl.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platforms/simulator/simulation/api/net.h"
#include "utils/common/module_state.h"

namespace {

// The callbacks are plain functions with no room for a test object, so what they share with the
// tests lives in statics.
std::string& calls() {
  static std::string c;
  return c;
}
int& connect_failures_left() {
  static int n = 0;
  return n;
}
bool& post_stop_on_error() {
  static bool b = false;
  return b;
}

std::int16_t rec_predial(gclConfig_t*) { return calls() += "p", 0; }
std::int16_t rec_dial(gclConfig_t*) { return calls() += "d", 0; }
// Fails while the counter is above zero and counts down, so a value of 1 makes the first attempt
// fail and the second succeed.
std::int16_t rec_connect(gclConfig_t*) {
  calls() += "c";
  if (connect_failures_left() > 0) {
    --connect_failures_left();
    return -1;
  }
  return 0;
}
std::int16_t rec_login(gclConfig_t*) { return calls() += "l", 0; }
std::int16_t rec_error(gclConfig_t*) {
  calls() += "e";
  // Posted from inside the error callback, so the message is waiting before a next attempt could
  // begin.
  if (post_stop_on_error()) gclPostMessage(GCL_MSG_STOP);
  return 0;
}
std::int16_t rec_hangup(gclConfig_t*) { return calls() += "h", 0; }

// The null entries stand for callbacks that are not supplied; a run must get through without them.
constexpr gclFunctionList_t kRecorder{rec_predial, rec_dial,   nullptr, rec_connect, rec_login,
                                      rec_error,   rec_hangup, nullptr, nullptr};

class GclTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk::reset_all_state();
    calls().clear();
    connect_failures_left() = 0;
    post_stop_on_error() = false;
  }
  // An ASSERT here ends only this helper; the calling test goes on.
  void set_sock(std::uint8_t retries) {
    gclSock_t sock{};
    sock.connectionId = 1;
    sock.retries = retries;
    sock.connectTimeout = 2000;
    ASSERT_EQ(0, gclSockSet(&sock, &kRecorder, 0, nullptr));
  }
};

TEST_F(GclTest, StartWithoutConfigurationFails) { EXPECT_EQ(GCL_ERR_CONFIG, gclStartConnection()); }

TEST_F(GclTest, AttemptsAreRetriesPlusOneWithErrorAndHangupAfterEach) {
  set_sock(2);
  // More failures than there are attempts, so that only the retry limit can end the run. Two
  // retries make three rounds of "pdceh", none of which reaches login.
  connect_failures_left() = 100;
  EXPECT_EQ(GCL_ERR_NO_CONNECTION, gclStartConnection());
  EXPECT_EQ("pdcehpdcehpdceh", calls());
  EXPECT_EQ(0, gclTaskGetState());
}

TEST_F(GclTest, MessageSixteenStopsTheAttempts) {
  set_sock(2);
  connect_failures_left() = 100;
  post_stop_on_error() = true;
  EXPECT_EQ(GCL_ERR_NO_CONNECTION, gclStartConnection());
  // Hangup still follows the error; only the two remaining attempts are dropped.
  EXPECT_EQ("pdceh", calls());
}

TEST_F(GclTest, ASecondAttemptConnects) {
  set_sock(1);
  connect_failures_left() = 1;
  EXPECT_EQ(0, gclStartConnection());
  // The connected attempt has no hangup of its own. That comes with gclStop, which also drops the
  // configuration, so the last start fails as if none had been set.
  EXPECT_EQ("pdcehpdcl", calls());
  EXPECT_EQ(2, gclTaskGetState());
  EXPECT_EQ(0, gclStop());
  EXPECT_EQ("pdcehpdclh", calls());
  EXPECT_EQ(GCL_ERR_CONFIG, gclStartConnection());
}

// For each medium, extra is the size of the stored data in bytes and words lists the 4-byte words
// that hold the loopback address. Word 58, for example, starts at byte 232.
TEST_F(GclTest, RecordsTheMediumAndItsAddressWords) {
  struct Case {
    std::int16_t (*set)();
    std::uint8_t type;
    std::uint32_t extra;
    std::vector<int> words;
  };
  const Case cases[] = {
      {[] { gclPPP_t m{}; return gclPPPSet(&m, &kRecorder, 0, nullptr); }, 4, 436, {58, 59, 60}},
      {[] { gclPPPCom_t m{}; return gclPPPComSet(&m, &kRecorder, 0, nullptr); }, 5, 308, {58, 59, 60}},
      {[] { gclEth_t m{}; return gclEthSet(&m, &kRecorder, 0, nullptr); }, 6, 284, {54, 56, 57}},
      {[] { gclGPRS_t m{}; return gclGPRSSet(&m, &kRecorder, 0, nullptr); }, 9, 444, {58, 59, 60}},
      {[] { gclSock_t m{}; return gclSockSet(&m, &kRecorder, 0, nullptr); }, 11, 96, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    ASSERT_EQ(0, c.set());
    gclConfig_t cfg{};
    ASSERT_EQ(0, gclReadLastConnection(&cfg));
    EXPECT_EQ(c.type, cfg.connectionType);
    // The medium was all zeros, yet the count reads back as 1.
    EXPECT_EQ(1, cfg.retryCount);
    ASSERT_EQ(c.extra, cfg.extraDataLength);
    std::uint32_t set_words = 0;
    // This pass proves that every nonzero word is the loopback address and counts them; the loop
    // after it proves that they sit at the listed places. The socket medium lists none, so its 96
    // bytes must all be zero.
    for (std::uint32_t w = 0; w < c.extra / 4; ++w) {
      std::uint32_t v = 0;
      std::memcpy(&v, cfg.extraData + 4 * w, 4);
      if (v != 0) {
        EXPECT_EQ(htonl(INADDR_LOOPBACK), v);
        ++set_words;
      }
    }
    EXPECT_EQ(c.words.size(), set_words);
    for (const int w : c.words) {
      std::uint32_t v = 0;
      std::memcpy(&v, cfg.extraData + 4 * w, 4);
      EXPECT_EQ(htonl(INADDR_LOOPBACK), v);
    }
  }
}

TEST(NetServices, AddressConversion) {
  in_addr a{};
  EXPECT_EQ(1, inet_aton_f("255.255.255.255", &a));
  EXPECT_EQ(0xFFFFFFFFu, a.s_addr);
  // A marker value: the two failed conversions below must leave it alone.
  a.s_addr = 7;
  EXPECT_EQ(0, inet_aton_f("not an address", &a));
  EXPECT_EQ(0, inet_aton_f(nullptr, &a));
  EXPECT_EQ(7u, a.s_addr);
  EXPECT_EQ(1, inet_aton_f("127.0.0.1", &a));
  char text[16] = {};
  inet_ntoa_f(a, text);
  EXPECT_STREQ("127.0.0.1", text);
  netIpAddr_t ip = 0;
  EXPECT_EQ(0, dnsGetHostByName("127.0.0.1", &ip));
  EXPECT_EQ(htonl(INADDR_LOOPBACK), ip);
  EXPECT_EQ(NET_ERR_DNS_NOT_FOUND, dnsGetHostByName(nullptr, &ip));
}

TEST(NetServices, ChannelList) {
  std::uint8_t buf[NET_CHANNEL_LIST_SIZE];
  // Filled with a nonzero pattern to show that even the refused request clears the whole buffer.
  std::memset(buf, 0xAA, sizeof buf);
  EXPECT_EQ(-30, netCfgIdentify(NET_CONFIG_NAME, sizeof buf, buf));
  for (const std::uint8_t b : buf) EXPECT_EQ(0, b);
  ASSERT_EQ(0, netCfgIdentify(NET_CHANNEL_LIST, sizeof buf, buf));
  EXPECT_STREQ("CRYS0", reinterpret_cast<const char*>(buf));
  EXPECT_EQ(1, buf[12]);
  // Entries are 28 bytes apart, with the name at the start and a number at offset 12. Entry 4
  // starts at byte 112 and has an empty name, but its number, at byte 124, is 2.
  EXPECT_STREQ("MODEM3", reinterpret_cast<const char*>(buf + 3 * 28));
  EXPECT_EQ(0, buf[4 * 28]);
  EXPECT_EQ(2, buf[4 * 28 + 12]);
}

}  // namespace
