#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/simulator/simulation/api/ssa.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "platforms/terminal/pinentry/pinentry.h"
#include "tests/platforms/simulator/simulation/fake_event_pump.h"
#include "utils/common/module_state.h"

namespace {

constexpr char kEnter = 0x3A;

std::vector<std::uint8_t> offline_record;
std::int16_t kernel_answer = 0;

std::int16_t record_offline(std::uint8_t* record, std::uint8_t) {
  offline_record.assign(record, record + 32);
  return kernel_answer;
}

// A terminal with its display started and a virtual clock; keys are pressed
// one a tick from the first wait on.
class PinEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk::reset_all_state();
    sim_set_event_pump(&pump);
    etl.model = 8550;
    ASSERT_EQ(init_hmi(), 0);
    cfg.type = PINENTRY_DUKPT;
    cfg.prompt = "Enter your PIN please";
    cfg.echo_char = '*';
    cfg.min_chars = 4;
    cfg.max_chars = 12;
  }
  void TearDown() override {
    zuk::reset_all_state();
    offline_record.clear();
    kernel_answer = 0;
  }

  void press(std::string keys) {
    pump.during_wait = [keys](int wait) {
      const auto i = static_cast<std::size_t>(wait - 1);
      if (i < keys.size()) sim_key_pressed(0, static_cast<unsigned char>(keys[i]));
    };
  }
  static bool module_closed() {
    std::uint32_t handle = 99;
    if (ssaSecOpen(0, &handle) != 0) return false;
    ssaSecClose(handle);
    return true;
  }

  FakeEventPump pump;
  pinentry_config cfg{};
  pinentry_result out{};
};

TEST_F(PinEntryTest, TripleDesWithoutDukptIsRefusedBeforeAnyEntry) {
  cfg.type = PINENTRY_3DES;
  press("1234\x3A");
  EXPECT_EQ(PinEntry(&cfg, &out, 10), PINENTRY_ERR_FAILED);
  EXPECT_EQ(pump.waits, 0);
  EXPECT_TRUE(module_closed());
}

TEST_F(PinEntryTest, DukptEntryGivesSerialNumberBlockAndLength) {
  for (const pinentry_type type : {PINENTRY_DUKPT, PINENTRY_DUKPT_3DES}) {
    SCOPED_TRACE(type);
    cfg.type = type;
    out = {};
    pump.waits = 0;
    press(std::string("1234") + kEnter);
    ASSERT_EQ(PinEntry(&cfg, &out, 10), 0);
    EXPECT_EQ(out.type, type);
    EXPECT_STREQ(out.data.dukpt.pin_smid, "00000000000000000000");
    EXPECT_STREQ(out.data.dukpt.pin_block, "3132333400000000");
    EXPECT_EQ(out.data.dukpt.pin_length, 4);
    EXPECT_TRUE(module_closed());
  }
}

TEST_F(PinEntryTest, FirstKeyTimeOutClosesTheModule) {
  cfg.first_key_timeout = 1;
  EXPECT_EQ(PinEntry(&cfg, &out, 0), PINENTRY_ERR_TIMEOUT);
  EXPECT_TRUE(module_closed());
}

// The PIN goes to the card's kernel, not to the caller: a wrong PIN is still
// an entry that ended well, the kernel refusing the reader's state is not.
TEST_F(PinEntryTest, OfflinePinGoesToTheKernel) {
  zuk::sim::test_hooks::ssa_set_pin_verifier(record_offline);
  cfg.type = PINENTRY_EMV;
  press(std::string("4321") + kEnter);
  ASSERT_EQ(PinEntry(&cfg, &out, 10), 0);
  EXPECT_EQ(out.type, PINENTRY_EMV);
  ASSERT_EQ(offline_record.size(), 32u);
  EXPECT_EQ(std::string(offline_record.begin() + 3, offline_record.begin() + 7), "4321");

  kernel_answer = -4377;  // the smart-card channel left open
  pump.waits = 0;
  press(std::string("4321") + kEnter);
  EXPECT_EQ(PinEntry(&cfg, &out, 10), PINENTRY_ERR_FAILED);
  EXPECT_TRUE(module_closed());
}

TEST_F(PinEntryTest, HeldResultTimesOutAndCancelsTheEntry) {
  zuk::sim::test_hooks::ssa_hold_result(true);
  press(std::string("1234") + kEnter);
  EXPECT_EQ(PinEntry(&cfg, &out, 1), PINENTRY_ERR_TIMEOUT);
  EXPECT_GE(pump.now, 1000);
  EXPECT_LT(pump.now, 1200);
  std::uint32_t handle = 99;
  ASSERT_EQ(ssaSecOpen(0, &handle), 0);
  EXPECT_EQ(ssaSecResultCheck(handle), ERR_UNAVAILABLE);
  ssaSecClose(handle);
}

TEST(PinEntryCodes, CardAndModuleCodesMapToTheirResults) {
  struct Row {
    int result;
    std::vector<int> codes;
  };
  const std::vector<Row> rows{
      {-34550, {-4409}},
      {-34551, {-4399, -4394, -4391, -4381, -4362, -1021, -1020}},
      {-34552, {-4378, -4376, -1019}},
      {-34553, {-4403}},
      {-34554, {-1011, -1008, -1007, -1006, -1003, -1002, -1001}},
      {-34555, {-1005, -1004}},
      {-34556, {-1012}},
      {-34557, {-4, -1029, -1018, -1017, -1016, -1015, -1014, -1013, -1010, -1009}},
      {0, {0, 2, -1, -1000, -1012 - 10, -4377, -4400}},
  };
  for (const Row& row : rows)
    for (const int code : row.codes) EXPECT_EQ(process_card_error(code), row.result) << code;
}

}  // namespace
