// The "img" parser: its commands, and a barcode result split into the
// imager.* variables of a fresh store.
#include <string>
#include <vector>

#include "browser/parsers/builtin_parsers.h"
#include "browser/parsers/img/barcode_fields.h"
#include "browser/parsers/img/img_entries.h"
#include "peripherals/audio/audio.h"
#include "platforms/terminal/async/barcode.h"
#include "tests/support/power_cycle.h"
#include "tests/varlib/varlib_fixture.h"

namespace {

// System variables that services read and write.
constexpr int kShared = 16 | 8 | 2 | 1;
// The order counts: declare(n) takes the first n names, so declare(3) leaves out imager.data, and
// values() returns its list in this same order.
constexpr const char* kVars[] = {"imager.code_id", "imager.aim_id", "imager.aim_modifier", "imager.data"};

class ImgParser : public VarlibTest {
 protected:
  // The power cycle on both sides keeps installed parser entries from reaching another test; the
  // barcode channel test depends on finding none.
  void SetUp() override {
    zuk_test::power_cycle();
    VarlibTest::SetUp();
    audio_glob.reset();
    // A page's service: the sounds are read through it, the variables found
    // in the system's scope.
    scope_of("SRV1");
    service_set_current_id("SRV1");
    ASSERT_GE(declare_string(system_scope, "audio.barcode_read", "short;low", kShared), 0);
    ASSERT_GE(declare_string(system_scope, "audio.barcode_failed", "long;high", kShared), 0);
    ASSERT_GE(declare_string(system_scope, "err.baddata_reason", "", kShared), 0);
  }
  void TearDown() override {
    VarlibTest::TearDown();
    zuk_test::power_cycle();
  }

  // "old" tells an untouched variable from one that the parser emptied.
  static void declare(std::size_t count = 4) {
    for (std::size_t i = 0; i < count; ++i) ASSERT_GE(declare_string(system_scope, kVars[i], "old", kShared), 0);
  }

  // Taken by value because the result needs writable bytes; they live until parse_result returns.
  // The length travels separately, so a zero byte inside the input reaches the parser.
  static int parse(std::string received, async_res_type type = ASYNC_RES_IMG) {
    async_res res{};
    res.type = type;
    res.data.bin.bin = reinterpret_cast<std::uint8_t*>(received.data());
    res.data.bin.len = static_cast<std::uint16_t>(received.size());
    return img_card_parser.getcmd("read_data")->parse_result(&res);
  }

  static std::vector<std::string> values() {
    std::vector<std::string> v;
    for (const char* name : kVars) v.push_back(read_string(system_scope, name));
    return v;
  }
};

TEST_F(ImgParser, Commands) {
  ASSERT_NE(img_card_parser.getcmd("init"), nullptr);
  EXPECT_EQ(img_card_parser.getcmd("init")->parse_result, nullptr);
  EXPECT_EQ(img_card_parser.getcmd("Init"), nullptr);
  EXPECT_EQ(img_card_parser.getcmd("clean"), nullptr);
  // Starts with another event set, which shows that the command adds its bit and does not
  // overwrite the mask.
  std::uint32_t mask = ASYNC_KEYBOARD;
  EXPECT_EQ(img_card_parser.getcmd("read_data")->do_parser(0, &mask), 0);
  EXPECT_EQ(mask, ASYNC_KEYBOARD | ASYNC_BARCODE);
  EXPECT_EQ(do_single_parser("img", "init", 0), 0);
}

TEST_F(ImgParser, TheBarcodeChannelRunsInitOnceInstalled) {
  EXPECT_EQ(barcode_parser_init(), ASYNC_ERR);
  img_parser_install_entries();
  EXPECT_EQ(barcode_parser_init(), 0);
}

TEST_F(ImgParser, ReceivedBytesSplitIntoTheVariables) {
  struct Case {
    std::string received;
    std::vector<std::string> values;
    std::string reason;
    int rc;
  } cases[] = {
      {"j]C012345", {"j", "]C", "0", "12345"}, "", 0},
      {"j]C0", {"j", "]C", "0", ""}, "", 0},
      {std::string("j]C012\0" "45", 9), {"j", "]C", "0", "12"}, "", 0},
      {"j]C", {"", "", "", ""}, "Wrong IMAGER out data size", IMG_ERR_INVALID_OUTPUT},
      {"jXC012", {"", "", "", ""}, "Wrong IMAGER out data format", IMG_ERR_INVALID_OUTPUT},
  };
  declare();
  // One byte of code, two of AIM id, one modifier, then the data: "j]C012345" gives j, ]C, 0,
  // 12345. Four bytes are therefore the least, with empty data, and "j]C" is too short. Data ends
  // at a zero byte, so nine received bytes can leave just "12". A refused result empties all four
  // variables.
  for (const Case& c : cases) {
    audio_glob.reset();
    ASSERT_GE(VarlibCast(system_scope, "err.baddata_reason", "", TML_VAR_STRING, nullptr, 0), 0);
    EXPECT_EQ(parse(c.received), c.rc) << c.received;
    EXPECT_EQ(values(), c.values) << c.received;
    EXPECT_EQ(read_string(system_scope, "err.baddata_reason"), c.reason) << c.received;
    // A refused result beeps twice, and the failure sound has to be the last.
    EXPECT_EQ(audio_glob.beeps, c.rc == 0 ? 1 : 2) << c.received;
    EXPECT_EQ(audio_glob.last_beep, c.rc == 0 ? "short;low" : "long;high") << c.received;
  }
}

TEST_F(ImgParser, UndeclaredDataFailsTheWrite) {
  // The bytes are well formed, so the error can only come from writing the one undeclared
  // variable.
  declare(3);
  EXPECT_EQ(parse("j]C012345"), IMG_ERR_VAR_WRITE);
  EXPECT_EQ(audio_glob.last_beep, "long;high");
}

TEST_F(ImgParser, OtherResultsAreNotTouched) {
  declare();
  EXPECT_EQ(parse("j]C012345", ASYNC_RES_KEY), 0);
  EXPECT_EQ(values(), (std::vector<std::string>{"old", "old", "old", "old"}));
  EXPECT_EQ(audio_glob.beeps, 0);
}

}  // namespace
