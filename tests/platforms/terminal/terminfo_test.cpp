/*
 * Checks how the simulated terminal's identity strings turn into a model number, a row of the
 * model table and the short texts handed to callers. Each test writes to the shared identity,
 * calls the function under test and compares its return code and output. The identity,
 * terminal_info and the variable writer are global, so the fixture resets them around each test. A
 * filled terminal_info is kept by later terminal_model_init calls, so a test that tries several
 * references has to reset it before each one.
 */
#include "platforms/terminal/terminfo/terminfo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platforms/simulator/simulation/terminal_identity.h"

namespace {

class TermInfo : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear() {
    zuk::sim::terminal_identity().reset();
    terminal_info_reset();
    // Drops a writer left by a test, so that it is not called from the next one.
    terminfo_set_var_writer(nullptr);
  }
  static void reference(const char* text) { zuk::sim::terminal_identity().reference_id = text; }
  // The size passed on may be smaller than the buffer, to test the length check, but must not
  // exceed its 64 bytes.
  static std::string model(int* rc, int size = 33) {
    char buf[64] = {};
    *rc = TermInfoGetTerminalModel(buf, size);
    return buf;
  }
};

TEST_F(TermInfo, ModelStartsAtTheFirstDigitOfTheReference) {
  int rc = -1;
  // Blanks, letters and the hyphen are passed over up to the 8; four characters are then taken,
  // leaving out "-01".
  reference("  ABC-8550-01");
  EXPECT_EQ("8550", model(&rc));
  EXPECT_EQ(0, rc);
  reference("X12");
  EXPECT_EQ("12", model(&rc));  // fewer than four characters left
  EXPECT_EQ(0, rc);
  reference("  ABC-");
  model(&rc);
  EXPECT_EQ(TERMINFO_ERR_FAILED, rc);
  reference("8550");
  model(&rc, 4);  // no room for the NUL
  EXPECT_EQ(TERMINFO_ERR_FAILED, rc);
  model(&rc, 5);
  EXPECT_EQ(0, rc);
}

TEST_F(TermInfo, ModelInitPicksTheRowAndAddsOptionalCapabilities) {
  reference("  ABC-8550-01");
  terminal_model_init();
  EXPECT_STREQ("8550", terminal_info.model_number);
  EXPECT_EQ(kmap15_2function_1scroll, terminal_info.keymap);
  EXPECT_EQ(0x20BFu, terminal_info.capabilities);
  // These bits are also in the full mask above: 0x20BF & 0x30 is 0x30.
  EXPECT_EQ(0x30u, terminal_info.opt_capabilities);
  EXPECT_EQ(SCRL_CONFIG_COLOR, terminal_info.scrolls);
  EXPECT_EQ(SCRL_CONFIG_SIMPLE, terminal_info.list_scrolls.set);
  EXPECT_EQ(2, terminal_info.list_scrolls.row);

  // Once filled, it stays.
  reference("6780");
  terminal_model_init();
  EXPECT_STREQ("8550", terminal_info.model_number);
}

TEST_F(TermInfo, ModelInitFallsBackToTheFirstRow) {
  for (const char* ref : {"no digit", "9999", ""}) {
    // Without this the second and third references would pass on the row the first one filled in.
    terminal_info_reset();
    reference(ref);
    terminal_model_init();
    EXPECT_STREQ("5100", terminal_info.model_number) << ref;
    EXPECT_EQ(kmap15_3function, terminal_info.keymap) << ref;
    EXPECT_EQ(0x1007u, terminal_info.capabilities) << ref;
    EXPECT_EQ(SCRL_CONFIG_SIMPLE, terminal_info.scrolls) << ref;
  }
}

TEST_F(TermInfo, EveryModelIsFoundByItsName) {
  const std::map<std::string, std::pair<KeyMappingMode, uint32_t>> expected = {
      {"5100", {kmap15_3function, 0x1007}},
      {"5310", {kmap15_3function, 0x1007}},
      {"7300", {kmap15_3function, 0x1007}},
      {"7700", {kmap15_3function, 0x1007}},
      {"7800", {kmap15_3function, 0x1007}},
      {"7910", {kmap15_3function, 0x1007}},
      {"8200", {kmap15_2function_1scroll, 0x1007}},
      {"8500", {kmap15_2function_1scroll, 0x1017}},
      {"8550", {kmap15_2function_1scroll, 0x20BF}},
      {"3050", {kmap15_3function, 0x1002}},
      {"3070", {kmap15_3function, 0x1003}},
      {"3300", {kmap15_4lateral, 0x1003}},
      {"3380", {kmap15_4lateral, 0x1003}},
      {"6510", {kmap15_4lateral, 0x100B}},
      {"6550", {kmap15, 0x100B}},
      {"6770", {kmapNONE, 0x408B}},
      {"6780", {kmap15, 0x408B}},
      {"6580", {kmap15, 0x408B}},
  };
  // A map drops a repeated name, so this count catches a duplicate row here as well as a missing
  // one.
  ASSERT_EQ(static_cast<std::size_t>(TERMINAL_MODEL_COUNT), expected.size());
  for (const auto& [name, row] : expected) {
    terminal_info_reset();
    // The prefix holds no digit, so the scan starts at the model name itself, and the suffix shows
    // that it stops after four characters.
    reference(("REF " + name + "-00").c_str());
    terminal_model_init();
    EXPECT_EQ(name, terminal_info.model_number);
    EXPECT_EQ(row.first, terminal_info.keymap) << name;
    EXPECT_EQ(row.second, terminal_info.capabilities) << name;
  }
}

TEST_F(TermInfo, IdentityTexts) {
  zuk::sim::TerminalIdentity& id = zuk::sim::terminal_identity();
  id.serial = "  123456789";
  id.reference_id = " PN-12345";
  // Shown low byte first, each byte as two lowercase hex digits: 0x03, then 0x0A, gives "03.0a".
  id.version_id = 0x0A03;
  id.app_name = "BROWSERAPPLIC";  // 13 characters, cut to 12

  char buf[32] = {};
  // The buffer needs 20 bytes whatever the text's length: 19 is refused below, though nine digits
  // and a NUL would fit.
  EXPECT_EQ(0, TermInfoGetSerialNumber(buf, 20));
  EXPECT_STREQ("123456789", buf);
  EXPECT_EQ(TERMINFO_ERR_FAILED, TermInfoGetSerialNumber(buf, 19));
  EXPECT_EQ(0, TermInfoGetPartNumber(buf, 16));
  EXPECT_STREQ("PN-12345", buf);
  EXPECT_EQ(TERMINFO_ERR_FAILED, TermInfoGetPartNumber(buf, 15));
  EXPECT_EQ(0, TermInfoGetOSVersion(buf, 8));
  EXPECT_STREQ("03.0a", buf);
  EXPECT_EQ(TERMINFO_ERR_FAILED, TermInfoGetOSVersion(buf, 5));
  EXPECT_EQ(0, TermInfoGetAppName(buf, 13));
  EXPECT_STREQ("BROWSERAPPLI", buf);
  // The text and its NUL must fit.
  EXPECT_EQ(TERMINFO_ERR_FAILED, TermInfoGetAppName(buf, 12));

  // Blanks alone leave no serial number, so even a large enough buffer gets an error.
  id.serial = "   ";
  EXPECT_EQ(TERMINFO_ERR_FAILED, TermInfoGetSerialNumber(buf, 20));
  // Beyond the minimum of 16 bytes the text's own length counts: 16 characters and the NUL need
  // 17.
  id.reference_id = "0123456789ABCDEF";  // 16 characters
  EXPECT_EQ(TERMINFO_ERR_FAILED, TermInfoGetPartNumber(buf, 16));
  EXPECT_EQ(0, TermInfoGetPartNumber(buf, 17));
  EXPECT_STREQ("0123456789ABCDEF", buf);
}

TEST_F(TermInfo, BatteryAndLibraries) {
  uint8_t level = 0;
  EXPECT_EQ(0, TermInfoBattLevel(&level));
  EXPECT_EQ(TERMINFO_ERR_FAILED, TermInfoBattLevel(nullptr));
  EXPECT_EQ(0, TermInfoIsIngetrust());

  // Static because a lambda that converts to a plain function pointer cannot capture a local;
  // cleared because it outlives a repeated run of the test.
  static std::map<std::string, std::string> written;
  written.clear();
  terminfo_set_var_writer([](const char* name, const char* value) {
    written[name] = value;
    return 0;
  });
  EXPECT_EQ(0, TermInfoCheckLibs());
  EXPECT_EQ((std::map<std::string, std::string>{{"terminal.has_netlib", "Y"}, {"terminal.has_ssllib", "Y"}}),
            written);
  // The writer's error code must come back unchanged.
  terminfo_set_var_writer([](const char*, const char*) { return -33101; });
  EXPECT_EQ(-33101, TermInfoCheckLibs());
}

}  // namespace
