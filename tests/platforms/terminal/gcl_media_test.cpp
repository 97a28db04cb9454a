/*
 * Drives the dial-up media and the plugin connection through a fake channel instead of a real
 * plugin. Each write to the fake records the request's id, and the next read picks the reply by
 * that id, so a test steers an exchange by setting the fields behind fp() before it connects. The
 * fixture resets the module state and installs the fake before each test, because a name once read
 * is not asked for again. The later tests need no replies: they fill the shared network
 * configuration, load it into the library's form and compare it with a saved copy.
 */
#include "platforms/terminal/network/gcl_media.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platforms/terminal/network/gcl_connection.h"
#include "platforms/terminal/network/net_media_tables.h"
#include "utils/common/byte_order.h"
#include "utils/common/module_state.h"

namespace {

struct FakePlugin {
  // Sent as byte 8 of the name reply, where 0 means found and 1 not found.
  bool name_found = true;
  // Sent at offset 8 of the connect reply, right after its header.
  std::uint32_t status = 1;
  // What the replies' headers announce after themselves, and the length the
  // channel reports (0: none, as the simulated channel).
  std::uint16_t name_length = 20;
  // Exactly the four status bytes: with the header's eight they fill the 12 bytes of
  // request_reply.
  std::uint16_t request_length = 4;
  std::uint16_t reported = 0;
  int name_queries = 0;
  // Set by each write and used by the next read to choose between the two replies.
  std::uint32_t last_id = 0;
  // Eight header bytes and 20 more, so a name_length of 20 is the most the record can honour.
  std::array<std::uint8_t, 28> name_reply{};
  std::array<std::uint8_t, 12> request_reply{};
};

FakePlugin& fp() {
  static FakePlugin f;
  return f;
}

// The entries are lambdas without captures, as plain function pointers need, so whatever they
// share goes through fp().
const PgChannelOps kFakePg{
    [](const char*, std::uint32_t* handle) {
      *handle = 1;
      return std::int16_t{0};
    },
    [](std::uint32_t) { return std::int16_t{0}; },
    [](std::uint32_t, const std::uint8_t* data, std::uint16_t) {
      fp().last_id = zuk::le::read32(std::span{data, 4});
      if (fp().last_id == 2000) ++fp().name_queries;
      return std::int16_t{0};
    },
    [](std::uint32_t*, std::uint8_t** buff, std::uint16_t* length, std::uint32_t) {
      // The caller gets a pointer into the reply arrays, so these must outlive the call; that is
      // why they sit in the static FakePlugin and not on the stack.
      auto& f = fp();
      *length = f.reported;
      if (f.last_id == 2000) {
        f.name_reply = {};
        zuk::le::write32(f.name_reply, 0, 2001);
        zuk::le::write16(f.name_reply, 4, f.name_length);
        f.name_reply[8] = f.name_found ? 0 : 1;
        // Six letters are copied without a terminator; the zeros written over the whole record
        // before it end the name.
        std::memcpy(f.name_reply.data() + 9, "COMMPG", 6);
        *buff = f.name_reply.data();
      } else {
        f.request_reply = {};
        zuk::le::write32(f.request_reply, 0, 2003);
        zuk::le::write16(f.request_reply, 4, f.request_length);
        zuk::le::write32(f.request_reply, 8, f.status);
        *buff = f.request_reply.data();
      }
      return std::int16_t{0};
    },
};

class GclMediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk::reset_all_state();
    fp() = FakePlugin{};
    gcl_pg_set_channel(&kFakePg);
  }
  void TearDown() override { zuk::reset_all_state(); }
};

TEST_F(GclMediaTest, RequestReplyStatuses) {
  // Status 3 has a code of its own, -34620; 0 and 4 share -34621; 1, 2, 6 and 7 count as
  // connected.
  const std::pair<std::uint32_t, int> cases[] = {{3, -34620}, {1, 0}, {2, 0}, {6, 0}, {7, 0}, {0, -34621}, {4, -34621}};
  for (const auto& [status, rc] : cases) {
    fp().status = status;
    EXPECT_EQ(rc, gcl_pg_connect(100)) << status;
  }
  EXPECT_EQ(1, fp().name_queries);  // the name is asked once
}

// A reply is read as far as its header announces and no further than its
// record or the length the channel reports: a header claiming more is
// refused, a shorter name reply ends the name.
TEST_F(GclMediaTest, RepliesAreBoundByTheirHeaders) {
  struct Case {
    std::uint16_t name_length, request_length, reported;
    int rc;
    const char* name;
  };
  // A claim covers the bytes after the eight-byte header. With a name_length of 4 these are bytes
  // 8 to 11, the status and the letters C, O and M. With 20 the reply needs 28 bytes, more than a
  // reported length of 12.
  const Case cases[] = {
      {20, 4, 0, 0, "COMMPG"},          // as the platform's records
      {21, 4, 0, -34622, ""},           // the name reply claims a byte past its record
      {20, 5, 0, -34621, "COMMPG"},     // so does the connect reply
      {20, 3, 0, -34621, "COMMPG"},     // a connect reply without its whole status
      {0, 4, 0, -34622, ""},            // a name reply without its status
      {4, 4, 0, 0, "COM"},              // a short name reply: the name ends with it
      {20, 4, 12, -34622, ""},          // the channel reports less than the name reply claims
      {4, 4, 12, 0, "COM"},             // and enough for both
      {0xFFFF, 0xFFFF, 0, -34622, ""},  // the largest claim
  };
  for (const Case& c : cases) {
    // Without the reset the name kept from the case before would be used again, and this case's
    // name reply would never be read.
    zuk::reset_all_state();
    gcl_pg_set_channel(&kFakePg);
    fp().name_length = c.name_length;
    fp().request_length = c.request_length;
    fp().reported = c.reported;
    EXPECT_EQ(c.rc, gcl_pg_connect(100)) << c.name_length << " " << c.request_length << " " << c.reported;
    char name[19] = {};
    // -34622 is the name reply's refusal, so the name stays empty and asking for it fails with the
    // same code. A refused connect reply, -34621, comes after the name was read and leaves it
    // known.
    if (c.rc != -34622) {
      EXPECT_EQ(0, gcl_pg_name_get(name));
      EXPECT_STREQ(c.name, name);
    } else {
      EXPECT_EQ(-34622, gcl_pg_name_get(name));
      EXPECT_STREQ("", name);
    }
  }
}

// Statuses 0 and 3, which gcl_pg_connect turns into -34621 and -34620, reach the dialling caller
// as -14855 and -14854.
TEST_F(GclMediaTest, SocketPredialMapsPluginFailures) {
  gclConfig_t cfg{};
  const std::pair<std::uint32_t, std::int16_t> cases[] = {{0, -14855}, {3, -14854}, {1, 0}};
  for (const auto& [status, rc] : cases) {
    fp().status = status;
    EXPECT_EQ(rc, socket_predial(&cfg)) << status;
  }
}

// A failed name query is not remembered: two dials make two queries, and the third succeeds as
// soon as the plugin gives its name.
TEST_F(GclMediaTest, UnnamedPluginIsAskedAgainNextTime) {
  gclConfig_t cfg{};
  fp().name_found = false;
  EXPECT_EQ(-14852, socket_predial(&cfg));
  EXPECT_EQ(-14852, socket_predial(&cfg));
  EXPECT_EQ(2, fp().name_queries);
  fp().name_found = true;
  EXPECT_EQ(0, socket_predial(&cfg));
  EXPECT_EQ(0, gcl_pg_disconnect(6000));
}

TEST_F(GclMediaTest, ModemCompareIgnoresDialCountryAndAuthentication) {
  network_config& nc = gcl_manager().g_network_config;
  std::memset(&nc, 0, sizeof nc);
  nc.type = MEDIA_MODEM;
  nc.retries = 2;
  nc.conn_timeout = 3000;
  nc.auth = str2auth("pap");
  nc.transport.mdm.mdm = str2mdm("v34");
  nc.transport.mdm.min_speed = str2bps("1200");
  nc.transport.mdm.max_speed = str2bps("auto");
  nc.transport.mdm.dial_mode = str2dial("tone");
  std::strcpy(nc.transport.mdm.phone, "0123");
  std::strcpy(nc.transport.mdm.country_code, "uk");
  gcl_network_config lib{};
  ASSERT_EQ(0, g_gcl_modem_media.cfg_load(&lib));
  // The timeout covers the first attempt and each retry: 3000 * (2 + 1) = 9000.
  EXPECT_EQ(9000u, lib.conn_to);
  EXPECT_EQ(7u, lib.cfg.ppp.AsyncModemType);
  EXPECT_EQ(2u, lib.cfg.ppp.minBps);
  EXPECT_EQ(0u, lib.cfg.ppp.maxBps);  // 65535 has no row
  EXPECT_EQ(180u, lib.cfg.ppp.countryCode);
  EXPECT_EQ(16u, lib.cfg.ppp.lcpFlags);
  EXPECT_STREQ("0123", lib.cfg.ppp.phoneNumber);
  gcl_saved_config saved{};
  g_gcl_modem_media.cfg_copy(&saved, &lib);
  EXPECT_EQ(0, g_gcl_modem_media.cfg_compare(&saved, &lib));

  // Only lib is loaded anew; saved keeps the first load, so each comparison is against the
  // original settings.
  nc.auth = str2auth("none");
  nc.transport.mdm.dial_mode = str2dial("pulse");
  std::strcpy(nc.transport.mdm.country_code, "usa");
  ASSERT_EQ(0, g_gcl_modem_media.cfg_load(&lib));
  EXPECT_EQ(0, g_gcl_modem_media.cfg_compare(&saved, &lib));

  // One digit of the phone number is enough to make the configurations differ, which cfg_compare
  // reports as 1.
  std::strcpy(nc.transport.mdm.phone, "0124");
  ASSERT_EQ(0, g_gcl_modem_media.cfg_load(&lib));
  EXPECT_EQ(1, g_gcl_modem_media.cfg_compare(&saved, &lib));
}

TEST_F(GclMediaTest, SerialAndSocketLoads) {
  network_config& nc = gcl_manager().g_network_config;
  std::memset(&nc, 0, sizeof nc);
  nc.retries = 1;
  nc.conn_timeout = 100;
  nc.transport.com.speed = str2comspeed("38400");
  std::strcpy(nc.transport.com.name, "COM1");
  gcl_network_config lib{};
  ASSERT_EQ(0, g_gcl_com_media.cfg_load(&lib));
  EXPECT_EQ(9u, lib.cfg.com.speed);
  EXPECT_EQ(112u, lib.cfg.com.lcpFlags);
  // One retry doubles the timeout: 100 * (1 + 1).
  EXPECT_EQ(200u, lib.conn_to);
  ASSERT_EQ(0, g_gcl_socket_media.cfg_load(&lib));
  gcl_saved_config saved{};
  g_gcl_socket_media.cfg_copy(&saved, &lib);
  EXPECT_EQ(0, g_gcl_socket_media.cfg_compare(&saved, &lib));
  lib.cfg.sock.retries = 5;
  EXPECT_EQ(1, g_gcl_socket_media.cfg_compare(&saved, &lib));
  // The none media loads a zero timeout even though the configuration still holds one retry and a
  // timeout of 100.
  ASSERT_EQ(0, g_gcl_none_media.cfg_load(&lib));
  EXPECT_EQ(0u, lib.conn_to);
}

}  // namespace
