/*
 * Runs small XML layouts through the simulator's layout reader and checks what lands in the shared
 * global etl. A test writes layout.xml, parses it, then reads single records straight from etl and
 * repeated ones by walking its lists. Failing input is judged by the return value 1 and by the
 * traced lines, which are captured from the error stream. Since etl outlives a test, the fixture
 * power-cycles the simulator before and after each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platforms/simulator/gui/term_layout.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "tests/platforms/simulator/gui/config/trace_lines.h"
#include "tests/platforms/simulator/gui/temp_dir_fixture.h"
#include "tests/support/power_cycle.h"
#include "utils/common/container_of.h"

namespace {

// Walks a circular list from the node after the head until it is back at the head, and turns each
// embedded joint into its enclosing Record. The pointers refer to the listed records themselves,
// so collect them again after another parse.
template <typename Record>
std::vector<const Record*> records(const list_head& head) {
  std::vector<const Record*> out;
  // An empty list is a head whose next is the head itself. A head that was merely zeroed would be
  // followed through a null pointer.
  for (const list_head* p = head.next; p != &head; p = p->next) out.push_back(ZUK_CONTAINER_OF(p, Record, joint));
  return out;
}

class Layout : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    zuk_test::power_cycle();
    // The model number selects the file name: the last test has its layout picked up from
    // skins/8550layout.xml.
    etl.model = 8550;
    // A fatal failure here makes gtest skip the test body, so no test parses without a working
    // HMI.
    ASSERT_EQ(init_hmi(), 0);
  }
  void TearDown() override {
    zuk_test::power_cycle();
    InTempDir::TearDown();
  }

  // Wraps the body in the root element and returns the parser's result, 0 for success and 1 for
  // failure. The stream is a temporary, so the file is flushed and closed before the parser opens
  // it, and each call truncates the previous content.
  static int parse(const std::string& body) {
    std::ofstream("layout.xml") << "<termlayout>" << body << "</termlayout>";
    return term_layout_parse_conf("layout.xml");
  }
};

// The first key leaves out its size, texts and colour, which must read as zero or unset; the
// second gives them, with a negative offset.
TEST_F(Layout, KeyWithOnlyItsObligatoryAttributes) {
  EXPECT_EQ(parse("<keypadbutton off_x=\"4\" off_y=\"4\" kpb_icon=\"k.png\" hmi_code=\"HMI_KEY_ENTER\"/>"
                  "<keypadbutton off_x=\"-5\" off_y=\"0\" sx=\"45\" sy=\"30\" kpb_icon=\"5.png\" hmi_code=\"5\""
                  " texton=\"5\" accel=\"5\" color=\"red\"/>"),
            0);
  EXPECT_EQ(etl.skinflag, 1);
  const auto keys = records<term_keypb>(etl.sim_keypb_lh);
  ASSERT_EQ(keys.size(), 2u);
  // hmi_code takes either a key name, here giving 0x3A, or a single character, whose code is used:
  // "5" gives 0x35 below.
  EXPECT_EQ(keys[0]->hmi_code, 0x3A);
  EXPECT_EQ(keys[0]->off_x, 4);
  EXPECT_EQ(keys[0]->sx, 0);
  EXPECT_EQ(keys[0]->sy, 0);
  EXPECT_EQ(keys[0]->kpb_icon, "k.png");
  EXPECT_FALSE(keys[0]->texton);
  EXPECT_EQ(keys[1]->off_x, -5);
  EXPECT_EQ(keys[1]->hmi_code, 0x35);
  EXPECT_EQ(keys[1]->color, "red");
}

// Here screen, keypad, printerbody and sdbody are nested in simbody; other tests put screen and
// sdbody directly under the root, and both placements are accepted.
TEST_F(Layout, EveryElementFillsItsRecord) {
  EXPECT_EQ(parse("<simbody sx=\"300\" sy=\"600\" body_icon=\"body.png\" off_x=\"40\">"
                  "<screen off_x=\"10\" off_y=\"20\"/>"
                  "<keypad off_x=\"1\" off_y=\"2\" sx=\"3\" sy=\"4\" body_icon=\"kp.png\"/>"
                  "<printerbody sx=\"409\" sy=\"499\" of_off_x=\"5\" of_off_y=\"6\" of_sx=\"7\" of_sy=\"8\""
                  " body_icon=\"p.png\"/>"
                  "<sdbody sx=\"1\" sy=\"2\" body_icon=\"d.png\" title=\"Add card\"/></simbody>"
                  "<simbutton off_x=\"1\" off_y=\"2\" kpb_icon=\"b.png\" function=\"SwipeCard\"/>"
                  "<sdbutton off_x=\"1\" off_y=\"2\" texton=\"ok\" function=\"MAGADDOk\"/>"),
            0);
  EXPECT_EQ(etl.sim_body.sx, 300);
  EXPECT_EQ(etl.sim_body.off_x, 40);
  EXPECT_EQ(etl.sim_body.body_icon, "body.png");
  EXPECT_EQ(etl.sim_screen.off_y, 20);
  EXPECT_EQ(etl.sim_keyp.body_icon, "kp.png");
  EXPECT_EQ(etl.printer_body.of_sy, 8);
  ASSERT_EQ(records<term_sdbody>(etl.sim_sdbody_lh).size(), 1u);
  EXPECT_EQ(records<term_sdbody>(etl.sim_sdbody_lh)[0]->title, "Add card");
  ASSERT_EQ(records<term_button>(etl.sim_button_lh).size(), 1u);
  // simbutton and sdbutton fill the same record type but go to separate lists, so one of each must
  // give one entry in each list.
  ASSERT_EQ(records<term_button>(etl.sim_sdbutton_lh).size(), 1u);
  // An sdbutton needs a text and not an icon; the missing icon tests as false.
  EXPECT_FALSE(records<term_button>(etl.sim_sdbutton_lh)[0]->kpb_icon);
}

// One malformed body with the output it must cause. The pointers are borrowed, so whatever they
// point to has to outlive the table.
struct Snippet {
  const char* name;
  const char* body;
  std::vector<std::string> traces;  // before the common failure lines
  const char* why;                  // in the box, after the file
};

// Each case must trace its own lines, then the common failure line, then the error box text, in
// that order and with nothing in between.
TEST_F(Layout, FailuresAreTracedAndShown) {
  constexpr char kAttribute[] = "a wrong or missing attribute in element ";
  const std::string keypadbutton = std::string(kAttribute) + "keypadbutton (the trace says which)";
  const std::string screen = std::string(kAttribute) + "screen (the trace says which)";
  const std::string simbutton = std::string(kAttribute) + "simbutton (the trace says which)";
  const std::string sdbutton = std::string(kAttribute) + "sdbutton (the trace says which)";
  const std::string keypad = std::string(kAttribute) + "keypad (the trace says which)";
  // The c_str() pointers stay valid because the strings above live until the test ends. The number
  // 4294967296 is 2^32, which cut to 32 bits would become 0, so the case shows that it is rejected
  // and not wrapped. The keypad case lacks off_x, off_y, sx and sy, yet only off_x is reported, as
  // reading stops at the first error.
  const Snippet cases[] = {
      {"key name in lower case",
       "<keypadbutton off_x=\"4\" off_y=\"4\" kpb_icon=\"k\" hmi_code=\"hmi_key_enter\"/>",
       {"TerminalLayoutConfigurationXmlHandler: Bad HMI code hmi_key_enter", "    in element keypadbutton"},
       keypadbutton.c_str()},
      {"12px", "<screen off_x=\"12px\" off_y=\"0\"/>",
       {"TerminalLayoutConfigurationXmlHandler: Wrong number in off_x", "    in element screen"}, screen.c_str()},
      {"too big for the field", "<screen off_x=\"4294967296\" off_y=\"0\"/>",
       {"TerminalLayoutConfigurationXmlHandler: Wrong number in off_x", "    in element screen"}, screen.c_str()},
      {"empty number", "<screen off_x=\"\" off_y=\"0\"/>",
       {"TerminalLayoutConfigurationXmlHandler: No expected number in off_x", "    in element screen"},
       screen.c_str()},
      {"unknown attribute", "<screen off_x=\"1\" off_y=\"0\" x=\"1\"/>",
       {"TerminalLayoutConfigurationXmlHandler: Unknown attribute x", "    in element screen"}, screen.c_str()},
      {"simbutton without function", "<simbutton off_x=\"1\" off_y=\"2\" kpb_icon=\"b\"/>",
       {"TerminalLayoutConfigurationXmlHandler: Obligatory attr function has not been set", "    in element simbutton"},
       simbutton.c_str()},
      {"sdbutton without label", "<sdbutton off_x=\"1\" off_y=\"2\" function=\"f\"/>",
       {"TerminalLayoutConfigurationXmlHandler: Obligatory attr texton has not been set", "    in element sdbutton"},
       sdbutton.c_str()},
      {"obligatory checked in table order", "<keypad body_icon=\"b\"/>",
       {"TerminalLayoutConfigurationXmlHandler: Obligatory attr off_x has not been set", "    in element keypad"},
       keypad.c_str()},
      {"nested root", "<termlayout/>",
       {"TerminalLayoutConfigurationXmlHandler: Two <termlayout> elements appear in the configuration fil"},
       "two <termlayout> elements"},
      {"unknown element", "<button/>", {"TerminalLayoutConfigurationXmlHandler: Unexpected element: button"},
       "unexpected element button"},
  };
  for (const Snippet& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, since gtest allows one capture of the error stream at a time;
    // take() below ends it before the next begins.
    TraceLines trace;
    EXPECT_EQ(parse(c.body), 1);
    std::vector<std::string> expected = c.traces;
    expected.push_back("Failed to parse term layout config");
    expected.push_back(std::string("ZUK Simulator: error: The file layout.xml cannot be used: ") + c.why);
    EXPECT_EQ(trace.take(), expected);
  }
}

TEST_F(Layout, WrongRootAndBrokenDocument) {
  std::ofstream("layout.xml") << "<layout><screen off_x=\"1\" off_y=\"1\"/></layout>";
  TraceLines trace;
  EXPECT_EQ(term_layout_parse_conf("layout.xml"), 1);
  std::ofstream("layout.xml") << "<termlayout>";
  EXPECT_EQ(term_layout_parse_conf("layout.xml"), 1);
  const auto lines = trace.take();
  // Both parses share one capture and trace three lines each: the cause, the common failure line
  // and the box. The second parse therefore starts at index 3.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "TerminalLayoutConfigurationXmlHandler: Unexpected element: layout");
  // rfind with position 0 tests for a prefix, leaving the column and the parser's wording open.
  EXPECT_EQ(lines[3].rfind("XML error at line 1", 0), 0u);
  EXPECT_EQ(lines[4], "Failed to parse term layout config");
}

// A second simbody or screen writes into the same record. Only the attributes it gives change, so
// off_x keeps the 7 of the first simbody while sx goes from 1 to 3.
TEST_F(Layout, RepeatedSingletonOverwritesWhatItGives) {
  EXPECT_EQ(parse("<simbody sx=\"1\" sy=\"2\" body_icon=\"a\" off_x=\"7\" off_y=\"8\"/>"
                  "<simbody sx=\"3\" sy=\"4\" body_icon=\"b\"/>"
                  "<screen off_x=\"1\" off_y=\"1\"/><screen off_x=\"2\" off_y=\"3\"/>"),
            0);
  EXPECT_EQ(etl.sim_body.sx, 3);
  EXPECT_EQ(etl.sim_body.body_icon, "b");
  EXPECT_EQ(etl.sim_body.off_x, 7);
  EXPECT_EQ(etl.sim_screen.off_x, 2);
  EXPECT_EQ(etl.sim_screen.off_y, 3);
  TraceLines trace;
  EXPECT_EQ(parse("<simbody sx=\"1\" sy=\"2\" body_icon=\"a\"/><simbody sx=\"5\"/>"), 1);
  // The first simbody gave sy, but that does not count for the second: obligatory attributes are
  // checked for each element by itself.
  EXPECT_EQ(trace.take()[0], "TerminalLayoutConfigurationXmlHandler: Obligatory attr sy has not been set");
  EXPECT_EQ(etl.sim_body.sx, 5);  // what was read before the failure stays
}

TEST_F(Layout, RecordsBeforeAFailureStayListed) {
  TraceLines trace;
  EXPECT_EQ(parse("<sdbody sx=\"1\" sy=\"2\" body_icon=\"d\" title=\"t\"/><sdbody sx=\"x\"/>"), 1);
  // The failed sdbody is counted too, because a record joins its list before its attributes have
  // been read successfully.
  EXPECT_EQ(records<term_sdbody>(etl.sim_sdbody_lh).size(), 2u);
  // The next read starts empty, with no marks left from the failed element.
  EXPECT_EQ(parse("<sdbody sx=\"1\"/>"), 1);
  // One and not three: the two records of the earlier parse are gone, and this element is listed
  // although it fails as well.
  EXPECT_EQ(records<term_sdbody>(etl.sim_sdbody_lh).size(), 1u);
}

// A missing model file is no error: the built-in layout is used and the result is still 0. Once
// the file exists, the same call reads it instead.
TEST_F(Layout, ModelFileOrTheBuiltInLayout) {
  std::filesystem::create_directory("skins");
  TraceLines trace;
  EXPECT_EQ(init_terminal_layout_config(), 0);
  EXPECT_EQ(trace.take(), (std::vector<std::string>{"No term layout config file", "Using default settings"}));
  // skinflag tells the two sources apart: 0 for the built-in layout, 1 after a file has been read.
  EXPECT_EQ(etl.skinflag, 0);
  EXPECT_EQ(records<term_keypb>(etl.sim_keypb_lh).size(), 25u);

  std::ofstream("skins/8550layout.xml") << "<termlayout><screen off_x=\"9\" off_y=\"9\"/></termlayout>";
  EXPECT_EQ(init_terminal_layout_config(), 0);
  EXPECT_EQ(etl.skinflag, 1);
  EXPECT_EQ(etl.sim_screen.off_x, 9);
  // The file names no keys, so the 25 built-in ones must be gone: a file replaces the built-in
  // layout and is not merged into it.
  EXPECT_TRUE(records<term_keypb>(etl.sim_keypb_lh).empty());
}

}  // namespace
