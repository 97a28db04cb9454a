// The error boxes of the device files that stop the start-up: each reader's
// own headline first, then the file, why, and where a malformed document
// breaks.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "platforms/simulator/gui/amg_handler.h"
#include "platforms/simulator/gui/emv_config.h"
#include "platforms/simulator/gui/imager_config.h"
#include "platforms/simulator/gui/mag_config.h"
#include "tests/platforms/simulator/gui/temp_dir_fixture.h"
#include "tests/support/power_cycle.h"

namespace {

// Starts and ends each test with a power cycle, run inside the temporary directory: after it is
// entered and before it is left.
class ConfigFileBoxes : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    zuk_test::power_cycle();
  }
  void TearDown() override {
    zuk_test::power_cycle();
    InTempDir::TearDown();
  }
};

// Reads `file` with its reader; true when the reader took it.
using Reader = std::function<bool(const char* file)>;

// The four helpers bring readers with different interfaces to one form. This one and the AMG
// reader answer with a bool, the EMV and MAG readers with 0 for success.
bool boxes_read_imager(const char* file) {
  BarcodeList list;
  return load_imager_config(QString::fromLatin1(file), list);
}
bool boxes_read_emv(const char* file) { return emv_parse_conf(file) == 0; }
bool boxes_read_mag(const char* file) { return mag_parse_conf(file) == 0; }
// The handler lives for one call, so no case sees the messages of another.
bool boxes_read_amg(const char* file) {
  AmgHandler handler;
  return handler.loadConfig(QString::fromLatin1(file));
}

// One file that its reader must refuse. The field box leaves out the common start and the closing
// advice, which the test adds.
struct BoxCase {
  const char* what;
  Reader reader;
  const char* file;
  const char* text;
  const char* box;  // after "ZUK Simulator: error: "
};

TEST_F(ConfigFileBoxes, HeadlineThenFileReasonAndPlace) {
  const std::string tail = "\nCorrect it, or remove it for the default.\n";
  const BoxCase cases[] = {
      {"imager: same name twice", boxes_read_imager, "imager.xml",
       R"(<imager><barcode name="A" hhp_id="d" aim_id="]E0" value="1"/>)"
       R"(<barcode name="A" hhp_id="j" aim_id="]C0" value="2"/></imager>)",
       "Failed to parse Imager config\nThe file imager.xml cannot be used: Barcode \"A\" is given twice"},
      {"imager: unexpected element", boxes_read_imager, "imager.xml", "<imager><code/></imager>",
       "Failed to parse Imager config\nThe file imager.xml cannot be used: "
       "Imager config file error: Unexpected element in <imager>: code"},
      {"imager: malformed", boxes_read_imager, "imager.xml", "<imager>\n\n</imagr>",
       "Failed to parse Imager config\nThe file imager.xml cannot be used: "
       "line 3, column 8: Opening and ending tag mismatch."},
      {"emv: unknown policy", boxes_read_emv, "emv.xml",
       R"(<emv><card name="Visa" mk="00112233445566778899AABBCCDDEEFF"><app policy="maybe" status="ok"/>)"
       R"(</card></emv>)",
       "EmvConfigurationXmlHandler: Failed to parse EMV config\nThe file emv.xml cannot be used: "
       "Unknown policy: maybe is specified for the card Visa"},
      {"emv: malformed", boxes_read_emv, "emv.xml", "<emv>\n<card",
       "EmvConfigurationXmlHandler: Failed to parse EMV config\nThe file emv.xml cannot be used: "
       "line 2, column 5: Premature end of document."},
      {"mag: two roots", boxes_read_mag, "mag_cards.xml", "<mag><mag/></mag>",
       "Failed to parse MAG config\nThe file mag_cards.xml cannot be used: Two <mag> elements."},
      {"mag: empty", boxes_read_mag, "mag_cards.xml", "",
       "Failed to parse MAG config\nThe file mag_cards.xml cannot be used: "
       "line 1, column 0: Premature end of document."},
      {"amg: bad timeout", boxes_read_amg, "amg.xml", "<amg><screen name='s'><message timeout='-2'/></screen></amg>",
       "Failed to parse AMG config\nThe file amg.xml cannot be used: Wrong message timeout: \"-2\""},
      {"amg: missing attribute", boxes_read_amg, "amg.xml", "<amg><screen/></amg>",
       "Failed to parse AMG config\nThe file amg.xml cannot be used: Expected attribute in <screen>: name"},
      {"amg: malformed", boxes_read_amg, "amg.xml", "<amg>\n  <screen name='s'>\n</amg>",
       "Failed to parse AMG config\nThe file amg.xml cannot be used: "
       "line 3, column 6: Opening and ending tag mismatch."},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Binary mode keeps the line breaks as written on every platform, and truncating drops the
    // text of the case before, which often has the same name. The stream is a temporary, so the
    // file is closed before the reader opens it.
    std::ofstream(c.file, std::ios::binary | std::ios::trunc) << c.text;
    ::testing::internal::CaptureStderr();
    // EXPECT lets the test run on to the line that ends the capture; leaving here would keep
    // stderr redirected.
    EXPECT_FALSE(c.reader(c.file));
    const std::string traced = ::testing::internal::GetCapturedStderr();
    // The box, traced in a run without windows, is the last thing written.
    const std::string box = std::string("ZUK Simulator: error: ") + c.box + tail;
    // Guards the subtraction below, which is unsigned: with a shorter trace it would wrap, and
    // substr would throw.
    ASSERT_GE(traced.size(), box.size()) << traced;
    // Only the end is compared, because the readers may trace lines of their own before the box.
    EXPECT_EQ(traced.substr(traced.size() - box.size()), box) << traced;
    // Repeated after each case, so that what one reader left behind does not reach the next.
    zuk_test::power_cycle();
  }
}

}  // namespace
