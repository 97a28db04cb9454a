/*
 * Parses terminal identity files with term_parse_conf() and checks the identity it fills in, the
 * list of models and the messages for bad files. Which block of a file applies depends on
 * etl.model, so that has to be set before parsing; the fixture sets 8550. Strings for the files
 * are built from param() through full_block() to terminal(). Identity and model list are global,
 * which is why the fixture power cycles the simulator around each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platforms/simulator/gui/term_config.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/terminal_identity.h"
#include "tests/platforms/simulator/gui/config/trace_lines.h"
#include "tests/platforms/simulator/gui/temp_dir_fixture.h"
#include "tests/support/power_cycle.h"
#include "utils/common/container_of.h"

namespace {

using zuk::sim::terminal_identity;

class TermConfig : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    zuk_test::power_cycle();
    // Set after the power cycle, and set again wherever a test makes another one.
    etl.model = 8550;
  }
  void TearDown() override {
    zuk_test::power_cycle();
    InTempDir::TearDown();
  }

  static int parse(const std::string& xml) {
    // The stream closes with this statement, so the file is complete when it is parsed.
    std::ofstream("terminal.xml") << xml;
    return term_parse_conf("terminal.xml");
  }

  static std::vector<std::string> models() {
    std::vector<std::string> out;
    // The list is a ring whose head is no model: the walk ends on returning to it, and an empty
    // list is a head linked to itself. The model is found from the address of its `joint` member;
    // one without a value shows as "(none)".
    for (list_head* p = etl.sim_models_lh.next; p != &etl.sim_models_lh; p = p->next)
      out.push_back(ZUK_CONTAINER_OF(p, sim_models, joint)->model.value_or("(none)"));
    return out;
  }
};

std::string param(const char* name, const std::string& value) {
  return std::string("<") + name + " value=\"" + value + "\"/>";
}

// A block naming all parameters; the serial tells blocks apart.
std::string full_block(const std::string& model, const std::string& serial, const std::string& version = "1.2",
                       const std::string& date = "0412") {
  // All eight parameters are given, since a matching block that leaves one unset fails the parse
  // unless an earlier block has set it.
  return "<model value=\"" + model + "\">" + param("serial", serial) + param("manufacturer_id", "MANUF") +
         param("reference_id", "REF-0001") + param("manufacturing_date", date) + param("prk_name", "PRK") +
         param("app_name", "A-very-long-application-name") + param("program_name", "PROG") +
         param("version", version) + "</model>";
}

std::string terminal(const std::string& blocks) { return "<terminal>" + blocks + "</terminal>"; }

TEST_F(TermConfig, FirstMatchingBlockWinsAndEveryModelIsListed) {
  EXPECT_EQ(parse(terminal(full_block("8550", "A") + full_block("8550", "B") + full_block("5100", "C"))), 0);
  EXPECT_EQ(terminal_identity().serial, "A");
  EXPECT_EQ(terminal_identity().model, "8550");
  // The version is packed with the minor number in the high byte: "1.2" gives 0x0201.
  EXPECT_EQ(terminal_identity().version_id, 0x0201);
  // Blocks that are not applied are listed too, and a repeated model is listed twice.
  EXPECT_EQ(models(), (std::vector<std::string>{"8550", "8550", "5100"}));
}

TEST_F(TermConfig, MatchingBlockKeepsEarlierValuesItLacks) {
  // The block 1111 does not match but fills all values. The matching one replaces the serial and
  // the model, and 2222 comes too late to change anything.
  EXPECT_EQ(parse(terminal(full_block("1111", "S1") + "<model value=\"8550\">" + param("serial", "S2") +
                           "</model>" + full_block("2222", "S3"))),
            0);
  EXPECT_EQ(terminal_identity().serial, "S2");
  EXPECT_EQ(terminal_identity().program_name, "PROG");
  EXPECT_EQ(terminal_identity().model, "8550");
}

TEST_F(TermConfig, WithoutMatchTheLastBlockNamingAParameterWins) {
  // No block is for 8550, which is no failure. Both are applied in turn, so the second changes
  // serial and model, and the reference id remains from the first.
  EXPECT_EQ(parse(terminal(full_block("1111", "S1") + "<model value=\"2222\">" + param("serial", "S2") + "</model>")),
            0);
  EXPECT_EQ(terminal_identity().serial, "S2");
  EXPECT_EQ(terminal_identity().model, "2222");
  EXPECT_EQ(terminal_identity().reference_id, "REF-0001");
}

TEST_F(TermConfig, ModelNumbersCompareAsText) {
  // "08550" is not 8550: the next block still applies.
  EXPECT_EQ(parse(terminal(full_block("08550", "S1") + full_block("1", "S2"))), 0);
  // A comparison as numbers would have stopped at the first block and left S1.
  EXPECT_EQ(terminal_identity().serial, "S2");
}

TEST_F(TermConfig, ValuesAfterTheMatchingBlockAreNeitherKeptNorChecked) {
  // The empty serial would be refused in or before the matching block, as Failures shows; here it
  // passes. The model itself is still listed, with its empty value.
  EXPECT_EQ(parse(terminal(full_block("8550", "A") + "<model value=\"\">" + param("serial", "") + "</model>")), 0);
  EXPECT_EQ(terminal_identity().serial, "A");
  EXPECT_EQ(models(), (std::vector<std::string>{"8550", ""}));
}

// Every failure names the file and why in its box: a value of the running
// model's block, a refused element, or where the document is not
// well-formed.
struct FailCase {
  const char* name;
  std::string xml;
  std::string fault;  // traced by the reader
  bool invalid;       // read whole, then found invalid
};

TEST_F(TermConfig, Failures) {
  const std::string prefix = "TerminalConfigurationXmlHandler: ";
  // The serial has 13 characters where 12 are allowed. Of the several parameters missing in one
  // case only the first, manufacturer_id, is reported. A version needs a part after the dot, so
  // "1" and "1." give the same fault, while "g" there is an invalid one.
  const FailCase cases[] = {
      {"version 0.5", terminal(full_block("8550", "A", "0.5")), "Version is incorrect (major invalid)", true},
      {"version 1", terminal(full_block("8550", "A", "1")), "Version is incorrect (minor missed)", true},
      {"version 1.", terminal(full_block("8550", "A", "1.")), "Version is incorrect (minor missed)", true},
      {"version 1.g", terminal(full_block("8550", "A", "1.g")), "Version is incorrect (minor invalid)", true},
      {"date of 3", terminal(full_block("8550", "A", "1.2", "041")), "Manufacturing date is too long", true},
      {"missing parameter", terminal("<model value=\"8550\">" + param("serial", "A") + "</model>"),
       "Parameter manufacturer_id missed", true},
      {"serial of 13", terminal(full_block("8550", "1234567890123")),
       "Parameter serial is longer than 12 characters", true},
      {"wrong root", "<terminals>" + full_block("8550", "A") + "</terminals>",
       "Unexpected root element: terminals", false},
      {"parameter under the root", terminal(param("serial", "A")), "Expected <model> element instead of serial",
       false},
      {"unknown parameter", terminal("<model value=\"8550\">" + param("colour", "A") + "</model>"),
       "Unexpected element: colour", false},
      {"other attribute", terminal("<model value=\"8550\"><serial name=\"A\"/></model>"),
       "Unexpected attribute: name", false},
      {"empty value", terminal("<model value=\"8550\">" + param("serial", "") + "</model>"),
       "Value is empty for serial", false},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the identity of the previous case; values left over could fill in a missing
    // parameter and hide the fault.
    zuk_test::power_cycle();
    etl.model = 8550;
    TraceLines trace;
    EXPECT_EQ(parse(c.xml), -1);
    const std::string box = "ZUK Simulator: error: The file terminal.xml cannot be used: ";
    // A file that was read to the end gets two lines, and its box names the block. A reading that
    // was broken off has the general line in between, and its box gives the fault alone.
    const std::vector<std::string> expected =
        c.invalid ? std::vector<std::string>{prefix + c.fault, box + "the block of model 8550: " + c.fault}
                  : std::vector<std::string>{prefix + c.fault, "Failed to parse term config", box + c.fault};
    EXPECT_EQ(trace.take(), expected);
  }
}

TEST_F(TermConfig, MalformedFileIsNamedWithLineAndColumn) {
  TraceLines trace;
  EXPECT_EQ(parse("<terminal><model value=\"8550\"></terminal>"), -1);
  // The 10 characters of the root tag, 20 of the model tag and 11 of the end tag make 41, the end
  // of the tag that does not fit.
  const std::string where = "line 1, column 41: Opening and ending tag mismatch.";
  EXPECT_EQ(trace.take(), (std::vector<std::string>{"XML error at " + where, "Failed to parse term config",
                                                    "ZUK Simulator: error: The file terminal.xml cannot be used: " +
                                                        where}));
}

// The running model must be one the identity file offers and the simulator
// simulates; the box says which are offered and what to correct.
TEST_F(TermConfig, UnknownRunningModelIsRefusedWithTheModelsOffered) {
  // The file offers 8550, 5100 and 1234. A block without parameters is enough to offer a model.
  ASSERT_EQ(parse(terminal(full_block("8550", "A") + "<model value=\"5100\"/><model value=\"1234\"/>")), 0);
  EXPECT_EQ(check_terminal_model(), 0);
  // 1234 is in the file and still refused, so being listed is not enough; 5000 and 7910 are not in
  // it.
  for (const int model : {5000, 1234, 7910}) {
    SCOPED_TRACE(model);
    // Changed without parsing again: the check uses the models of the last file read.
    etl.model = model;
    TraceLines trace;
    EXPECT_EQ(check_terminal_model(), -1);
    const auto lines = trace.take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "ZUK Simulator: error: The model " + std::to_string(model) +
                            " is not one the simulator offers.");
  }
}

TEST_F(TermConfig, NestedModelIsTracedOnly) {
  TraceLines trace;
  // The inner model does not break off the reading. The result is -1 because the values are
  // checked afterwards and neither block gives a serial.
  EXPECT_EQ(parse(terminal("<model value=\"1\"><model value=\"8550\"/></model>")), -1);
  const auto lines = trace.take();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "TerminalConfigurationXmlHandler: Unexpected element: model inside another model");
  EXPECT_EQ(lines[1], "TerminalConfigurationXmlHandler: Parameter serial missed");
}

TEST_F(TermConfig, AppNameKeepsItsLengthForTheUser) {
  EXPECT_EQ(parse(terminal(full_block("8550", "A"))), 0);
  // All 28 characters are kept; the limit of 12 that the serial has does not apply here.
  EXPECT_EQ(terminal_identity().app_name, "A-very-long-application-name");
}

TEST_F(TermConfig, MissingFileGivesNothingAndEmptiesTheModelList) {
  EXPECT_EQ(parse(terminal(full_block("8550", "A"))), 0);
  ASSERT_EQ(models().size(), 1u);
  TraceLines trace;
  // Returns 0 like a good file, but the model read before must be gone from the list.
  EXPECT_EQ(term_parse_conf("none.xml"), 0);
  EXPECT_EQ(trace.take(), std::vector<std::string>{"No term config file"});
  EXPECT_TRUE(models().empty());
}

TEST_F(TermConfig, InitReadsTheCommonDirectory) {
  // The path is fixed in init_terminal_config(), and the stream below would not create the
  // directory.
  std::filesystem::create_directory("common");
  std::ofstream("common/terminal.xml") << terminal(full_block("8550", "Z"));
  EXPECT_EQ(init_terminal_config(), 0);
  EXPECT_EQ(terminal_identity().serial, "Z");
}

}  // namespace
