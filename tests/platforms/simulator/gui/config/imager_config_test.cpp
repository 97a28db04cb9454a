/*
 * Loads barcode files with load_imager_config() and checks the returned flag, the traced messages
 * and the entries left in a BarcodeList. The faulty files are run from a table, each with a new
 * list, because entries read before a fault stay in it. A missing file and the shipped sample have
 * tests of their own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platforms/simulator/gui/imager_config.h"
#include "tests/platforms/simulator/gui/config/trace_lines.h"
#include "tests/platforms/simulator/gui/temp_dir_fixture.h"

namespace {

using BarcodeFile = InTempDir;

// Keeps the order of the list, and converts to std::string so that whole vectors can be compared.
std::vector<std::string> names(const BarcodeList& list) {
  std::vector<std::string> out;
  for (const QString& name : list.names()) out.push_back(name.toStdString());
  return out;
}

// `kept` is checked for failed loads as well: it holds what was added before the fault.
struct FileCase {
  const char* name;
  const char* file;
  bool loaded;
  std::vector<std::string> kept;
  std::vector<std::string> traces;
};

TEST_F(BarcodeFile, LoadsAndTraces) {
  const char* const failed = "Failed to parse Imager config";
  // Only names must be unique: B repeats the ids of A and is kept, the second A ends the load, and
  // C is never added. With a nested element A is kept, so an entry is added before its element
  // closes. The repeated name and the empty value give no reason of their own in the trace. For
  // the second root, column 18 is the end of two tags of 9 characters.
  const FileCase cases[] = {
      {"in file order", R"(<imager><barcode name="Z" hhp_id="d" aim_id="]E0" value="1"/>)"
                        R"(<barcode name="A" hhp_id="j" aim_id="]C0" value="2"/></imager>)",
       true, {"Z", "A"}, {"Imager config loaded"}},
      {"same name twice", R"(<imager><barcode name="A" hhp_id="d" aim_id="]E0" value="1"/>)"
                          R"(<barcode name="B" hhp_id="d" aim_id="]E0" value="2"/>)"
                          R"(<barcode name="A" hhp_id="j" aim_id="]C0" value="3"/>)"
                          R"(<barcode name="C" hhp_id="j" aim_id="]C0" value="4"/></imager>)",
       false, {"A", "B"}, {failed}},
      {"no aim_id", R"(<imager><barcode name="A" hhp_id="d" value="1"/></imager>)", false, {},
       {"Imager config file error: Expected attribute in <barcode>: aim_id", failed}},
      {"empty value", R"(<imager><barcode name="A" hhp_id="d" aim_id="]E0" value=""/></imager>)", false, {},
       {failed}},
      {"nested element", R"(<imager><barcode name="A" hhp_id="d" aim_id="]E0" value="1"><x/></barcode></imager>)",
       false, {"A"}, {"Imager config file error: Undefined state", failed}},
      {"other root", "<scanner/>", false, {}, {"Imager config file error: Unexpected element: scanner", failed}},
      {"other element", "<imager><code/></imager>", false, {},
       {"Imager config file error: Unexpected element in <imager>: code", failed}},
      {"second root", "<imager/><imager/>", false, {},
       {"XML error at line 1, column 18: Extra content at end of document.", failed}},
  };
  for (const FileCase& c : cases) {
    std::ofstream("imager.xml") << c.file;
    BarcodeList list;
    TraceLines trace;
    // The load must return false for each faulty file, even when some entries were added.
    EXPECT_EQ(load_imager_config(QStringLiteral("imager.xml"), list), c.loaded) << c.name;
    std::vector<std::string> lines = trace.take();
    // The error box, traced in a run without windows, comes last.
    if (!c.loaded && !lines.empty()) lines.pop_back();
    EXPECT_EQ(lines, c.traces) << c.name;
    EXPECT_EQ(names(list), c.kept) << c.name;
  }
}

TEST_F(BarcodeFile, MissingFileGivesAnEmptyList) {
  BarcodeList list;
  // An entry from before is needed to show that a missing file, though it counts as success,
  // empties the list.
  ASSERT_TRUE(list.add(QStringLiteral("old"), {"d", "]E0", "1"}));
  TraceLines trace;
  EXPECT_TRUE(load_imager_config(QStringLiteral("imager.xml"), list));
  EXPECT_EQ(trace.take(), std::vector<std::string>{"No Imager config file"});
  EXPECT_TRUE(list.entries().isEmpty());
}

TEST_F(BarcodeFile, ShippedSampleLoads) {
  BarcodeList list;
  ASSERT_TRUE(load_imager_config(QStringLiteral(ZUK_RESOURCES_DIR "/common/imager.xml"), list));
  ASSERT_EQ(list.entries().size(), 3);
  std::vector<std::string> aims;
  // The aim ids stand for the file order of the three entries.
  for (const NamedBarcode& entry : list.entries()) aims.push_back(entry.barcode.aim_id.toStdString());
  EXPECT_EQ(aims, (std::vector<std::string>{"]E0", "]C0", "]Q1"}));
  const Barcode* ean = list.find(QStringLiteral("EAN-13 4006381333931"));
  ASSERT_NE(ean, nullptr);
  // Joins the three fields to compare them at once: "d", "]E0" and the 13 digits.
  EXPECT_EQ(ean->hhp_id + ean->aim_id + ean->value, QStringLiteral("d]E04006381333931"));
}

}  // namespace
