// The "pam" parser's exchange: the listed variables sent as a variable list,
// the answer written back only when it checks, and the peripherals and the
// display lent to the other application on every path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/parsers/card_parser.h"
#include "browser/parsers/pam/pam.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/simulator/simulation/hmi_state.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "tests/browser/parsers/pam_fixture.h"
#include "varlib/varlib_access.h"

namespace {

// The scripted message service plays the other application: a test queues an answer, runs
// "read_data", and then looks at what was sent and at the page's variables. SetUp declares the
// application name, the variable list and two of the three listed variables, leaving "b"
// undeclared on purpose. Answers must be queued before the call, or from the on_send hook, because
// the exchange is completed within read_data.
class PamReadData : public PamTest {
 protected:
  void SetUp() override {
    PamTest::SetUp();
    ASSERT_EQ(0, declare_string(scope, "cvbr.3rdparty.app_name", "other"));
    ASSERT_EQ(0, declare_string(scope, "cvbr.3rdparty.var_list", "a;b;c"));
    ASSERT_EQ(0, declare_int(scope, "a", 1));
    ASSERT_EQ(0, declare_string(scope, "c", "one"));
  }

  static int read_data() { return do_single_parser("pam", "read_data", 0); }

  // Gives an all-zero date if the variable cannot be read, so a failed read shows up as a
  // mismatch.
  tml_datetime read_date(const char* name) {
    auto value = VarlibRead(scope, name);
    return value && *value != nullptr ? *static_cast<const tml_datetime*>(*value) : tml_datetime{};
  }
  // Copies the bytes out, so the result stays valid when the variable is written again.
  std::vector<std::uint8_t> read_opaque(const char* name) {
    auto value = VarlibRead(scope, name);
    if (!value || *value == nullptr) return {};
    const auto* o = static_cast<const tml_opaque*>(*value);
    return {o->bytes, o->bytes + o->length};
  }
};

TEST_F(PamReadData, SendsTheDeclaredVariablesOfTheListAndWritesTheAnswer) {
  const std::int32_t five = 5;
  const char* text = "two";
  platform.answer(varlist({{"a", IO_VAR_INT, &five}, {"c", IO_VAR_STRING, &text}}));

  EXPECT_EQ(0, read_data());
  ASSERT_EQ(1u, platform.sent.size());
  EXPECT_EQ("other", platform.sent[0].name);
  // "b" is skipped without an error because it is not declared; the order of the list is kept.
  const std::vector<std::pair<std::string, int>> sent{{"a", IO_VAR_INT}, {"c", IO_VAR_STRING}};
  EXPECT_EQ(sent, items_of(platform.sent[0].bytes));
  // -1 is passed as the timeout, so the wait lasts as long as the other application needs.
  EXPECT_EQ((std::vector<std::int32_t>{-1}), platform.timeouts);  // no time limit
  EXPECT_EQ(5, read_int(scope, "a"));
  EXPECT_EQ("two", read_string(scope, "c"));
}

TEST_F(PamReadData, EveryTypeGoesAndComesBackEqual) {
  const std::int32_t seven = 7;
  std::uint8_t bytes[] = {1, 2};
  const tml_opaque blob{2, bytes};
  const tml_datetime when{2024, 3, 5, 14, 7, 9, 250, 2};
  ASSERT_EQ(0, VarlibWrite(scope, "a", &seven));
  ASSERT_EQ(0, VarlibAddToScope(scope, "o", TML_VAR_OPAQUE, &blob, TML_VAR_OPAQUE, 24, 256, nullptr));
  ASSERT_EQ(0, VarlibAddToScope(scope, "d", TML_VAR_DATE, &when, TML_VAR_DATE, 24, 256, nullptr));
  ASSERT_EQ(0, VarlibWriteString(scope, "cvbr.3rdparty.var_list", "a;c;o;d"));
  // The other application answers with what it was sent, after the page's
  // values changed meanwhile.
  platform.on_send = [this] {
    // Queues the echo and then overwrites the variables, so the original values found afterwards
    // can only have come from the answer.
    platform.answer(platform.sent.back().bytes);
    const std::int32_t zero = 0;
    const tml_opaque none{0, nullptr};
    const tml_datetime other{2000, 1, 1, 0, 0, 0, 0, 0};
    VarlibWrite(scope, "a", &zero);
    VarlibWriteString(scope, "c", "");
    VarlibWrite(scope, "o", &none);
    VarlibWrite(scope, "d", &other);
  };

  EXPECT_EQ(0, read_data());
  ASSERT_EQ(1u, platform.sent.size());
  const std::vector<std::pair<std::string, int>> sent{{"a", 0}, {"c", 1}, {"o", 2}, {"d", 3}};
  EXPECT_EQ(sent, items_of(platform.sent[0].bytes));
  const std::vector<std::uint8_t>& message = platform.sent[0].bytes;
  // The year 2024 is 0x07E8 with the high byte first, then month, day, hour, minute and second in
  // one byte each, 250 milliseconds as 0x00FA, and the weekday 2: ten bytes in all.
  const std::vector<std::uint8_t> date_value{0x07, 0xE8, 0x03, 0x05, 0x0E, 0x07, 0x09, 0x00, 0xFA, 0x02};
  ASSERT_GE(message.size(), date_value.size());
  EXPECT_TRUE(std::equal(date_value.begin(), date_value.end(), message.end() - 10));  // "d" comes last

  EXPECT_EQ(7, read_int(scope, "a"));
  EXPECT_EQ("one", read_string(scope, "c"));
  EXPECT_EQ((std::vector<std::uint8_t>{1, 2}), read_opaque("o"));
  const tml_datetime back = read_date("d");
  EXPECT_EQ(0, std::memcmp(&when, &back, sizeof when));
}

TEST_F(PamReadData, AFailedExchangeWritesNothingAndSaysWhy) {
  const std::int32_t five = 5;
  const char* unknown_text = "x";
  std::vector<std::uint8_t> cut = varlist({{"a", IO_VAR_INT, &five}});
  // The last item runs past the end of a message that checks otherwise.
  cut.pop_back();
  // Lowers the length by the byte removed, and the message is then signed again. Otherwise the
  // length or CRC check would refuse it before the cut item is reached.
  cut[7] = static_cast<std::uint8_t>(cut[7] - 1);
  ASSERT_EQ(0, buffer_sign(cut, 0));
  std::vector<std::uint8_t> bad_crc = varlist({{"a", IO_VAR_INT, &five}});
  // One flipped bit is enough to make the checksum disagree with the contents.
  bad_crc[5] ^= 1;

  struct Case {
    const char* what;
    std::vector<std::uint8_t> answer;
    std::int16_t receive_rc;
    std::int16_t send_rc;
    int expected;
  };
  const Case cases[] = {
      {"cut item", cut, 0, 0, PAM_ERR_TRANSPORT},
      {"wrong CRC", bad_crc, 0, 0, PAM_ERR_TRANSPORT},
      {"nothing to receive", {}, -4355, 0, PAM_ERR_TRANSPORT},
      {"send refused", {}, 0, -4352, PAM_ERR_TRANSPORT},
      {"undeclared variable", varlist({{"zz", IO_VAR_STRING, &unknown_text}}), 0, 0, PAM_ERR_VAR_WRITE},
  };
  for (const Case& c : cases) {
    // A refused send leaves its answer unread, and the next case would receive it.
    platform.answers.clear();
    platform.send_rc = c.send_rc;
    if (c.receive_rc != 0)
      platform.fail_receive(c.receive_rc);
    else
      platform.answer(c.answer);
    EXPECT_EQ(c.expected, read_data()) << c.what;
    // Two of the answers carry 5 for "a", so the unchanged 1 shows that nothing is stored from a
    // message that does not check.
    EXPECT_EQ(1, read_int(scope, "a")) << c.what;
  }
}

TEST_F(PamReadData, WhatCannotBeSentIsNotSent) {
  // 600 characters do not fit into one message, so the list fails as a whole and "a" is not sent
  // alone.
  EXPECT_EQ(0, declare_string(scope, "big", std::string(600, 'x').c_str()));
  ASSERT_EQ(0, VarlibWriteString(scope, "cvbr.3rdparty.var_list", "a;big"));
  EXPECT_EQ(PAM_ERR_MESSAGE, read_data());

  // A service whose pages declared neither the list nor the application.
  service_info* bare = add_service("Bare");
  ASSERT_NE(nullptr, bare);
  service_set_current_id(bare->id.c_str());
  ASSERT_NE(nullptr, scope_of(bare->id.c_str()));
  EXPECT_EQ(PAM_ERR_VAR_READ, read_data());

  // Without a current service there is no scope to read from, and this is reported before any
  // variable is looked up.
  service_set_current_id(nullptr);
  EXPECT_EQ(PAM_ERR_SCOPE, read_data());
  EXPECT_TRUE(platform.sent.empty());
}

TEST_F(PamReadData, TheOtherApplicationHasThePeripheralsAndTheDefaultDepthMeanwhile) {
  etl.reset_display();
  etl.model = 8550;
  ASSERT_EQ(0, init_hmi());
  ASSERT_EQ(0, HmiDisplayOpen(0));
  ASSERT_EQ(0, HmiGraphicInitAll(0));
  const int browser_depth = HmiGraphicGetColorDepth();
  ASSERT_EQ(8, browser_depth);
  struct Seen {
    int depth;
    int display_open;
  };
  // Static so that the hook can reach it without a capture; it is cleared because it outlives the
  // test.
  static std::vector<Seen> seen;
  seen.clear();
  platform.on_send = [] { seen.push_back({HmiGraphicGetColorDepth(), check_display_channel()}); };

  // A signed empty list is a valid answer that changes no variable.
  platform.answer(varlist({}));
  EXPECT_EQ(0, read_data());
  // The second exchange fails after sending, to show that the display and depth are also restored
  // on the error path.
  platform.fail_receive(-4356);
  EXPECT_EQ(PAM_ERR_TRANSPORT, read_data());

  ASSERT_EQ(2u, seen.size());
  for (const Seen& s : seen) {
    EXPECT_EQ(1, s.depth);
    EXPECT_EQ(0, s.display_open);
  }
  EXPECT_EQ(browser_depth, HmiGraphicGetColorDepth());
  EXPECT_EQ(1, check_display_channel());
  // The display state is global, so it is closed and reset for the tests that follow.
  HmiDisplayClose();
  zuk::sim::hmi_state().reset();
  etl.reset_display();
}

}  // namespace
