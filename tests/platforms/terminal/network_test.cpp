#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/simulator/simulation/hmi_state.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "platforms/terminal/network/gcl_connection.h"
#include "platforms/terminal/network/net_media_tables.h"
#include "platforms/terminal/network/network.h"
#include "utils/common/module_state.h"
#include "utils/common/pw_error_codes.h"

namespace {

// The red STOP key of a model 8550's keypad.
constexpr int kRawStop = HMI_KEY_CLEAR;

struct FakeTransport {
  int opens = 0, closes = 0;
  int open_rc = 0;
  std::size_t piece = 0;  // at most this many bytes per send (0: all)
  bool stop_on_send = false;
  bool stop_on_receive = false;  // once, with nothing received that time
  std::vector<std::vector<std::uint8_t>> frames;  // each send
  std::vector<std::uint8_t> incoming;
  std::size_t read_at = 0;
};

FakeTransport& ft() {
  static FakeTransport f;
  return f;
}

const ssl_transport kFakeTransport{
    [](ssl_config*) {
      ++ft().opens;
      return ft().open_rc;
    },
    [](BufferHolder* b) {
      if (ft().stop_on_send) sim_key_pressed(0, kRawStop);
      std::size_t n = b->size();
      if (ft().piece != 0) n = std::min(n, ft().piece);
      ft().frames.emplace_back(b->buffer.begin(), b->buffer.begin() + static_cast<std::ptrdiff_t>(n));
      return static_cast<int>(n);
    },
    [](BufferHolder* b) {
      auto& f = ft();
      if (f.stop_on_receive) {
        f.stop_on_receive = false;
        sim_key_pressed(0, kRawStop);
        b->buffer.clear();
        return 0;
      }
      const std::size_t n = std::min<std::size_t>({b->size(), f.incoming.size() - f.read_at, 3});
      std::memcpy(b->buffer.data(), f.incoming.data() + f.read_at, n);
      f.read_at += n;
      b->buffer.resize(n);
      return 0;
    },
    [](int) {
      ++ft().closes;
      return 0;
    },
    [] { return 0; },
};

class NetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk::reset_all_state();
    ft() = FakeTransport{};
    gcl_set_transports(&kFakeTransport, &kFakeTransport);
  }
  void TearDown() override {
    zuk::reset_all_state();
    zuk::sim::hmi_state().reset();
    etl.reset_display();
  }

  static network_config socket_config() {
    network_config cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.ssl = 1;
    cfg.type = MEDIA_SOCKET;
    cfg.retries = 1;
    cfg.conn_timeout = 2000;
    return cfg;
  }

  // Connected on a model 8550, whose keypad the key wait watches.
  void connect_with_keypad(std::uint32_t& id) {
    etl.model = 8550;
    ASSERT_EQ(init_hmi(), 0);
    terminal_info.keymap = kmap15;
    id = open_with_digest();
    ASSERT_EQ(0, NetworkConnect(id, "127.0.0.1", 4433, NT_PDIAL_NO, nullptr));
  }

  std::uint32_t open_with_digest() {
    const network_config cfg = socket_config();
    std::uint32_t id = 0;
    EXPECT_EQ(0, NetworkOpen(&cfg, &id));
    EXPECT_EQ(777u, id);
    const std::uint8_t digest[] = {1, 0, 0, 2, 0, 0, 0, 0, 'T', '1'};
    nt_ssl_config ssl;
    std::memset(&ssl, 0, sizeof ssl);
    ssl.ca_cert = "CA";
    ssl.ca_cert_len = 2;
    ssl.digest = digest;
    ssl.digest_len = sizeof digest;
    ssl.timeout = 30;
    EXPECT_EQ(0, NetworkSslConfig(id, &ssl));
    return id;
  }
};

TEST_F(NetworkTest, StepBitsGiveTheState) {
  struct Case {
    std::uint16_t bits;
    connection_state state;
  };
  const Case cases[] = {{0x00, CONNECTION_DOWN},       {0x01, CONNECTION_GOING_UP}, {0x03, CONNECTION_UP},
                        {0x07, CONNECTION_CONNECTING}, {0x0F, CONNECTION_CONNECTED}, {0x08, CONNECTION_CONNECTED},
                        {0x4F, CONNECTION_ERROR},      {0x80, CONNECTION_DOWN}};
  for (const Case& c : cases) {
    gcl_manager().g_state = c.bits;
    EXPECT_EQ(c.state, gcl_connection_state_get()) << c.bits;
  }
}

TEST_F(NetworkTest, WantedSteps) {
  struct Case {
    int from, to;
    std::uint32_t flags;
    bool custom;
    std::uint16_t wanted;
    std::uint32_t timeout;
  };
  const Case cases[] = {
      {CONNECTION_DOWN, CONNECTION_CONNECTED, 0, false, 0x1F, 9},
      {CONNECTION_DOWN, CONNECTION_UP, 0, false, 0x13, 9},
      {CONNECTION_UP, CONNECTION_CONNECTED, 0, false, 0x1C, 0},
      {CONNECTION_CONNECTED, CONNECTION_UP, 0, false, 0x2C, 9},
      {CONNECTION_CONNECTED, CONNECTION_CONNECTED, 0, false, 0x00, 0},
      {CONNECTION_CONNECTED, CONNECTION_CONNECTED, 0, true, 0x0C, 0},
      {CONNECTION_CONNECTED, CONNECTION_DOWN, 0x80, false, 0x802F, 9},
  };
  for (const Case& c : cases) {
    gcl_manager().g_custom_connection = c.custom;
    EXPECT_EQ(c.timeout, gcl_connection_state_set(c.from, c.to, c.flags, 9)) << c.from << "->" << c.to;
    EXPECT_EQ(c.wanted, gcl_manager().g_new_state) << c.from << "->" << c.to;
  }
}

TEST_F(NetworkTest, AddressResolution) {
  std::uint32_t ip = 7;
  EXPECT_EQ(0, gcl_media_ip_resolve("255.255.255.255", &ip));
  EXPECT_EQ(0xFFFFFFFFu, ip);
  EXPECT_EQ(0, gcl_media_ip_resolve("127.0.0.1", &ip));
  EXPECT_EQ(htonl(INADDR_LOOPBACK), ip);
  EXPECT_EQ(-33402, gcl_media_ip_resolve("", &ip));
  EXPECT_EQ(0u, ip);
  EXPECT_EQ(-33402, gcl_media_ip_resolve(nullptr, &ip));
  char text[17];
  ip2str(0, text);
  EXPECT_STREQ("unknown", text);
}

TEST_F(NetworkTest, ConnectOpensTheTransportAndSendsTheDigestFirst) {
  const std::uint32_t id = open_with_digest();
  char ip[17];
  ASSERT_EQ(0, NetworkGetResolvedHostIP(id, ip));
  EXPECT_STREQ("unknown", ip);
  ASSERT_EQ(0, NetworkConnect(id, "127.0.0.1", 4433, NT_PDIAL_NO, nullptr));
  EXPECT_EQ(NT_ST_CONNECTED, NetworkGetStatus(id));
  EXPECT_EQ(1, ft().opens);
  ASSERT_EQ(1u, ft().frames.size());
  EXPECT_EQ((std::vector<std::uint8_t>{1, 0, 0, 2, 0, 0, 0, 0, 'T', '1'}), ft().frames[0]);
  ASSERT_EQ(0, NetworkGetResolvedHostIP(id, ip));
  EXPECT_STREQ("127.0.0.1", ip);
  ASSERT_EQ(0, NetworkGetResolvedTermIP(id, ip));
  EXPECT_STREQ("unknown", ip);  // a socket reports no address of its own

  // Connected and the socket good: nothing is opened again.
  ASSERT_EQ(0, NetworkConnect(id, "127.0.0.1", 4433, NT_PDIAL_NO, nullptr));
  EXPECT_EQ(1, ft().opens);

  const std::uint8_t data[] = {1, 2, 3, 4, 5};
  ft().piece = 2;
  EXPECT_EQ(0, NetworkSend(id, data, sizeof data, nullptr));
  EXPECT_EQ(4u, ft().frames.size());  // the digest, then three pieces

  ft().incoming = {9, 8, 7, 6, 5, 4, 3};
  std::uint8_t in[7] = {};
  std::uint32_t got = 0;
  EXPECT_EQ(0, NetworkReceive(id, in, sizeof in, &got, nullptr));
  EXPECT_EQ(7u, got);
  EXPECT_EQ(3, in[6]);

  EXPECT_EQ(0, NetworkDisconnect(id, 1));
  EXPECT_EQ(NT_ST_DOWN, NetworkGetStatus(id));
  EXPECT_EQ(1, ft().closes);
}

TEST_F(NetworkTest, StopDuringSendCancels) {
  std::uint32_t id = 0;
  ASSERT_NO_FATAL_FAILURE(connect_with_keypad(id));
  ft().piece = 1;
  ft().stop_on_send = true;
  const std::uint8_t data[4] = {};
  EXPECT_EQ(NT_ERR_KEYWAIT_CANCEL, NetworkSend(id, data, sizeof data, nullptr));
  EXPECT_EQ(2u, ft().frames.size());  // the digest and one piece
}

// STOP while the answer is awaited ends the wait at once, however long the
// time-out.
TEST_F(NetworkTest, StopWhileTheAnswerIsAwaitedCancels) {
  std::uint32_t id = 0;
  ASSERT_NO_FATAL_FAILURE(connect_with_keypad(id));
  ft().stop_on_receive = true;
  ft().incoming = {1, 2, 3, 4};
  std::uint8_t in[4] = {};
  std::uint32_t got = 7;
  EXPECT_EQ(NT_ERR_KEYWAIT_CANCEL, NetworkReceive(id, in, sizeof in, &got, nullptr));
  EXPECT_EQ(0u, got);
}

TEST_F(NetworkTest, UnknownHostFailsTheConnectStep) {
  const std::uint32_t id = open_with_digest();
  EXPECT_EQ(-14898, NetworkConnect(id, "", 4433, NT_PDIAL_NO, nullptr));
  EXPECT_EQ(0, ft().opens);
  EXPECT_NE(NT_ST_CONNECTED, NetworkGetStatus(id));
}

TEST_F(NetworkTest, RefusedTransportFailsTheConnectStep) {
  const std::uint32_t id = open_with_digest();
  ft().open_rc = NT_ERR_SSL_SOCKET_FAILED;
  EXPECT_EQ(-14891, NetworkConnect(id, "127.0.0.1", 4433, NT_PDIAL_NO, nullptr));
  EXPECT_EQ(2, ft().opens);  // retries 1: two attempts
}

TEST_F(NetworkTest, CheckCfgComparesByteForByte) {
  network_config cfg = socket_config();
  std::uint32_t id = 0;
  ASSERT_EQ(0, NetworkOpen(&cfg, &id));
  EXPECT_EQ(0, NetworkCheckCfg(id, &cfg));
  cfg.retries = 2;
  EXPECT_EQ(3, NetworkCheckCfg(id, &cfg));
}

TEST_F(NetworkTest, RadioLevel) {
  for (const auto& [level, percent] : {std::pair{31, 100}, {20, 65}, {0, 0}, {99, 0x7FFFFFFF}}) {
    EXPECT_EQ(percent, radio_level_percent(static_cast<std::uint8_t>(level))) << level;
  }
  EXPECT_EQ(65, NetworkRadioStrength());  // the desktop reports 20 of 31
  gcl_manager().no_sim = true;
  EXPECT_EQ(0x7FFFFFFF, NetworkRadioStrength());
}

}  // namespace
