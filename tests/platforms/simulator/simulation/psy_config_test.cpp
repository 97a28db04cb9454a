/*
 * Checks how the terminal's identity is laid out into fixed-size binary fields, and which type and
 * length pairs are accepted. Each test fills or leaves empty the shared terminal identity, asks
 * for a value, and compares the whole buffer, padding included. Buffers and outputs start with
 * values that differ from the expected ones, so a byte the call failed to write shows up. The last
 * test covers the fixed process and task answers, which need no identity.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/simulator/simulation/terminal_identity.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds an expected field: longer text is cut, shorter text is padded with zeros. "ZUKPROGRAM" in
// 12 gives ten letters and two zeros, while "0923" in 4 has no terminator.
Bytes text(const std::string& s, std::size_t size) {
  Bytes out(size, 0);
  std::copy_n(s.begin(), std::min(s.size(), size), out.begin());
  return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The identity is shared by the whole process, so it is reset before each test and again after it,
// to leave nothing for other tests.
class PsyConfig : public ::testing::Test {
 protected:
  void SetUp() override { zuk::sim::terminal_identity().reset(); }
  void TearDown() override { zuk::sim::terminal_identity().reset(); }

  static void fill_identity() {
    zuk::sim::TerminalIdentity& id = zuk::sim::terminal_identity();
    id.program_name = "ZUKPROGRAM";
    id.prk_name = "PRK_NAME_LONGER_THAN_12";
    id.manufacturer_id = "MANUF";
    id.serial = "123456789012";
    id.reference_id = "REFERENCE-ID-0123456";  // longer than its field
    id.manufacturing_date = "0923";
    id.app_name = "APPLICATION_NAME";
    id.version_id = 0x0201;
  }

  // Calls psyCfgIdentify on a buffer of length bytes; the bytes on success.
  static std::pair<int, Bytes> identify(psyStaticConfig_t type, std::uint16_t length) {
    // Filled with 0xAA so that padding the call leaves unwritten does not pass for zeros.
    Bytes buffer(length, 0xAA);
    const int rc = psyCfgIdentify(type, length, buffer.data());
    return {rc, buffer};
  }
};

TEST_F(PsyConfig, RefusesWrongLengthsTypesAndBuffers) {
  fill_identity();
  struct Case {
    psyStaticConfig_t type;
    std::uint16_t length;
    int rc;
  };
  // The length must match the type exactly; more room is refused just like less. 12 suits a
  // program name but not the version, and 4 the reverse. Types 2 and 99 are refused with the same
  // code.
  const Case cases[] = {
      {PSY_PROGRAM_NAME, 12, 0},       {PSY_PROGRAM_NAME, 13, -24},
      {PSY_VERSION, 4, 0},             {PSY_VERSION, 12, -24},
      {PSY_MANUFACTURING_CONTROLS, 41, 0}, {PSY_MANUFACTURING_CONTROLS, 40, -24},
      {PSY_PRK_NAME, 12, 0},           {PSY_PRK_NAME, 4, -24},
      {static_cast<psyStaticConfig_t>(2), 12, -24}, {static_cast<psyStaticConfig_t>(99), 4, -24},
  };
  for (const Case& c : cases) {
    // Larger than any length asked for, so a write past the requested length by a refused call
    // would be seen too.
    Bytes buffer(64, 0xAA);
    EXPECT_EQ(psyCfgIdentify(c.type, c.length, buffer.data()), c.rc) << c.type << "/" << c.length;
    if (c.rc != 0) {
      EXPECT_EQ(buffer, Bytes(64, 0xAA)) << "untouched on failure";
    }
  }
  // Type and length are valid here, so only the null buffer can cause the refusal.
  EXPECT_EQ(psyCfgIdentify(PSY_VERSION, 4, nullptr), ERR_INVALID_PARAMETER);
}

TEST_F(PsyConfig, WritesTheIdentity) {
  fill_identity();
  EXPECT_EQ(identify(PSY_PROGRAM_NAME, 12), std::make_pair(0, text("ZUKPROGRAM", 12)));
  // Cut to the full 12 bytes: this field carries no terminator when the text is too long.
  EXPECT_EQ(identify(PSY_PRK_NAME, 12), std::make_pair(0, text("PRK_NAME_LON", 12)));
  // 0x0201 comes out low byte first, widened to four bytes.
  EXPECT_EQ(identify(PSY_VERSION, 4), std::make_pair(0, Bytes{0x01, 0x02, 0x00, 0x00}));
  // The fields add up to 7 + 13 + 17 + 4 = 41 bytes. The first three keep their last byte for the
  // terminator, so the reference id is cut to 16 characters; the date fills its four bytes without
  // one.
  EXPECT_EQ(identify(PSY_MANUFACTURING_CONTROLS, 41),
            std::make_pair(0, concat({text("MANUF", 7), text("123456789012", 13), text("REFERENCE-ID-012", 17),
                                      text("0923", 4)})));
}

TEST_F(PsyConfig, CutsLongTextsToTheirFieldsWithTheTerminator) {
  fill_identity();
  zuk::sim::terminal_identity().manufacturer_id = "ABCDEFGHIJ";
  zuk::sim::terminal_identity().serial = "1234567890123456";
  const auto [rc, bytes] = identify(PSY_MANUFACTURING_CONTROLS, 41);
  ASSERT_EQ(rc, 0);
  // The first 20 bytes are the manufacturer (6 letters and a zero) and the serial (12 digits and a
  // zero).
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 20), concat({text("ABCDEF", 7), text("123456789012", 13)}));
}

TEST_F(PsyConfig, AnswersWithEmptyValuesWithoutAnIdentityFile) {
  EXPECT_EQ(identify(PSY_PROGRAM_NAME, 12), std::make_pair(0, Bytes(12, 0)));
  EXPECT_EQ(identify(PSY_VERSION, 4), std::make_pair(0, Bytes(4, 0)));
  EXPECT_EQ(identify(PSY_MANUFACTURING_CONTROLS, 41), std::make_pair(0, Bytes(41, 0)));
  // Twelve characters plus the terminator. The 'x' fill means a zero can only come from the call.
  std::array<char, 13> name;
  name.fill('x');
  EXPECT_EQ(psyPhysicalAppNameGet(name.data()), 0);
  EXPECT_EQ(name[0], '\0');
}

TEST_F(PsyConfig, ApplicationNameIsCutToTwelve) {
  fill_identity();
  std::array<char, 13> name;
  name.fill('x');
  ASSERT_EQ(psyPhysicalAppNameGet(name.data()), 0);
  EXPECT_STREQ(name.data(), "APPLICATION_");
}

TEST_F(PsyConfig, FixedProcessAndTaskIdentity) {
  // Both start with values other than the expected ones, so the calls must really write them.
  psyPid_t pid = 0;
  std::uint32_t task = 7;
  EXPECT_EQ(psyPidGet(&pid), 0);
  EXPECT_EQ(pid, 100);
  EXPECT_EQ(psyTaskIdentThis(&task), 0);
  EXPECT_EQ(task, 0u);
  std::uint32_t received = 0;
  EXPECT_EQ(psyEventReceive(32, 0, 0, &received), 0);
  EXPECT_EQ(psyEventSend(0, 32), 0);
  EXPECT_EQ(psyIdleNotify(1), 0);
}

}  // namespace
