// The transport between applications over the platform's messages: the
// 512-byte limit both ways, the mapping of the platform's results, and the
// update's call information.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platforms/terminal/inter_app/app_update.h"
#include "platforms/terminal/inter_app/inter_app.h"
#include "tests/platforms/simulator/gui/glue/scripted_messages.h"
#include "tests/support/power_cycle.h"

namespace {

class InterApp : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk_test::power_cycle();
    platform.install();
  }
  ScriptedMessages platform;
};

// Bytes go up in steps of 7 and wrap at 256, so byte 37 is 259 - 256 = 3; a shifted copy would
// show. The length must fit the message's array, which the 513 used below does.
app_message message_of(std::uint32_t length) {
  app_message msg;
  msg.length = length;
  for (std::uint32_t i = 0; i < length; ++i) msg.msg[i] = static_cast<std::uint8_t>(i * 7);
  return msg;
}

TEST_F(InterApp, SendCarriesAtMost512Bytes) {
  const app_message full = message_of(512);
  EXPECT_EQ(0, AppSend("plug", &full));
  ASSERT_EQ(1u, platform.sent.size());
  EXPECT_EQ("plug", platform.sent[0].name);
  EXPECT_EQ(std::vector<std::uint8_t>(full.msg, full.msg + 512), platform.sent[0].bytes);

  // One byte over the limit is refused before it reaches the platform, as is a null message: the
  // count of sent messages stays at 1.
  const app_message over = message_of(513);
  EXPECT_EQ(APP_ERR_FAILED, AppSend("plug", &over));
  EXPECT_EQ(APP_ERR_FAILED, AppSend("plug", nullptr));
  EXPECT_EQ(1u, platform.sent.size());
}

TEST_F(InterApp, PlatformResultsAreMapped) {
  struct Case {
    std::int16_t platform;
    int mapped;
  };
  // Three platform results have a meaning of their own; the last two stand for the rest, which
  // become the general failure. Sending and receiving share the mapping.
  const Case cases[] = {{-4352, APP_ERR_UNKNOWN_APP}, {-4355, APP_ERR_TIMEOUT}, {-4356, APP_ERR_NO_MESSAGE},
                        {-4354, APP_ERR_FAILED},      {-24, APP_ERR_FAILED}};
  for (const Case& c : cases) {
    platform.fail_receive(c.platform);
    app_message msg;
    EXPECT_EQ(c.mapped, AppReceive(5, &msg)) << c.platform;
    platform.send_rc = c.platform;
    const app_message out = message_of(3);
    EXPECT_EQ(c.mapped, AppSend("plug", &out)) << c.platform;
  }
}

TEST_F(InterApp, ReceiveTakesAMessageAndDropsAnOversizedOne) {
  platform.answer({1, 2, 3});
  // Carries 512 bytes but reports a length of 513, so the length alone must cause the refusal.
  platform.answers.push_back({0, std::vector<std::uint8_t>(512, 9), 513});
  platform.answer(std::vector<std::uint8_t>(512, 5));

  app_message msg;
  ASSERT_EQ(0, AppReceive(APP_NO_TIMEOUT, &msg));
  EXPECT_EQ(3u, msg.length);
  EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3}), std::vector<std::uint8_t>(msg.msg, msg.msg + 3));

  msg.length = 0;
  EXPECT_EQ(APP_ERR_FAILED, AppReceive(APP_NO_TIMEOUT, &msg));
  EXPECT_EQ(0u, msg.length);

  // The oversized message was taken off the queue when it was refused, so this call gets the one
  // behind it.
  ASSERT_EQ(0, AppReceive(100, &msg));
  EXPECT_EQ(512u, msg.length);
  EXPECT_EQ(5, msg.msg[511]);
  // All ones is the platform's endless wait.
  EXPECT_EQ((std::vector<std::int32_t>{-1, -1, 100}), platform.timeouts);
}

TEST_F(InterApp, CheckAndSendReceiveExchangeNothing) {
  EXPECT_EQ(0, AppCheck("anything"));
  char buff[8] = "req";
  // The output size starts at 77 so that the 0 checked below must have been written by the call.
  app_inout_buffs io{3, 77, buff};
  EXPECT_EQ(0, AppSendReceive(buff, 10, &io));
  EXPECT_EQ(0u, io.size_out);
  EXPECT_TRUE(platform.sent.empty());
}

// The function given to the platform captures nothing, so its record and its answer are kept in
// globals.
std::vector<zuk::terminal::app_update_request> update_requests;
int platform_rc = 0;

TEST_F(InterApp, UpdateSendsTheTerminalNumbersThreeLowBytes) {
  zuk::terminal::app_update_platform_set([](const zuk::terminal::app_update_request& request) {
    update_requests.push_back(request);
    return platform_rc;
  });
  update_requests.clear();
  platform_rc = 0;
  char first[] = "123456";
  char second[] = "16909060";
  // Success is 1 here, not 0 as with the message calls.
  EXPECT_EQ(1, AppUpdate(first));
  EXPECT_EQ(1, AppUpdate(second));
  ASSERT_EQ(2u, update_requests.size());
  // The number's low three bytes follow the first byte, lowest first: 123456 is 0x01E240, giving
  // 0x40, 0xE2, 0x01. 16909060 is 0x01020304, whose top byte 0x01 is dropped.
  EXPECT_EQ((std::array<std::uint8_t, 4>{0x24, 0x40, 0xE2, 0x01}), update_requests[0].call_info);
  EXPECT_EQ((std::array<std::uint8_t, 4>{0x24, 0x04, 0x03, 0x02}), update_requests[1].call_info);
  EXPECT_EQ(0, update_requests[0].reason);
  EXPECT_EQ(0, update_requests[0].retries);

  platform_rc = -1;
  // A platform failure and a null number give the same error.
  EXPECT_EQ(APP_ERR_FAILED, AppUpdate(first));
  EXPECT_EQ(APP_ERR_FAILED, AppUpdate(nullptr));

  // The simulated platform accepts the update.
  zuk::terminal::app_update_platform_set(nullptr);
  EXPECT_EQ(1, AppUpdate(first));
}

}  // namespace
