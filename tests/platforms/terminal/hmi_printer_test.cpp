/*
 * Checks the printer wrappers over two platforms: the simulated printer, present or not according
 * to the model, and a table of fake functions that answer from one shared record. The wrappers
 * keep the open printer's handle in a global and turn platform results into their own error codes.
 * Tests on the simulated printer look at results and at the raster lines that reach the paper;
 * tests on the fake look at what was passed down. A power cycle before and after each test
 * separates them, and the fake's record is made new each time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platforms/simulator/gui/glue/sim_windows.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/printer_state.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
#include "platforms/terminal/trace_sinks.h"
#include "tests/support/power_cycle.h"
#include "utils/common/common_globals.h"
#include "utils/common/pw_error_codes.h"
#include "utils/tracelog/tracelog.h"
#include "utils/tracelog/tracelog_state.h"

namespace {

// A printer that records what it is asked and answers as set.
struct FakePrinter {
  // Returned by all the fake functions; anything but 0 makes them fail.
  int16_t rc = 0;
  uint8_t level = 'n';
  uint32_t paper = 0;
  std::vector<prnControlType_t> requests;
  uint32_t image_flag = 0;
  uint32_t closed = 0;
};
// Global because the platform table holds plain functions, which carry no object of their own.
FakePrinter fake;

int16_t fake_open(const char*, uint32_t* handle, uint8_t) {
  // The handle is written only on success, so a failed open leaves the caller's value alone.
  if (fake.rc == 0) *handle = 2;
  return fake.rc;
}
int16_t fake_close(uint32_t handle) {
  fake.closed = handle;
  return fake.rc;
}
int16_t fake_print(uint32_t, const char*) { return fake.rc; }
int16_t fake_feed(uint32_t, uint8_t) { return fake.rc; }
int16_t fake_image(uint32_t, const uint8_t*, uint32_t, uint32_t, int32_t, uint32_t flag) {
  fake.image_flag = flag;
  return fake.rc;
}
int16_t fake_control(const char*, prnControlReq_t* req, prnControlRes_t* res) {
  // Recorded before the result is looked at, so a request that fails is counted as well.
  fake.requests.push_back(req->type);
  if (fake.rc != 0) return fake.rc;
  if (req->type == PRN_CTRL_STATUS_LEVEL_PAPER)
    res->res.level[0] = fake.level;
  else
    res->res.paper = fake.paper;
  return 0;
}
// Filled by position. The print and feed functions each serve two entries, so a test cannot tell
// from the fake which of the two was called.
const zuk::terminal::PrinterPlatform kFake{fake_open,  fake_close, fake_print, fake_print,
                                           fake_feed,  fake_feed,  fake_image, fake_control};

class Printer : public ::testing::Test {
 protected:
  void SetUp() override {
    zuk_test::power_cycle();
    fake = FakePrinter{};
  }
  void TearDown() override { zuk_test::power_cycle(); }
  void use_fake() { zuk::terminal::printer_platform_set(&kFake); }
};

TEST_F(Printer, NoPrinterOnTheModel) {
  etl.model = 6550;
  EXPECT_EQ(HMI_ERR_PRINTER_NOT_AVAILABLE, HmiPrinterOpen());
  uint16_t status = 9;
  EXPECT_EQ(HMI_ERR_PRINTER_NOT_AVAILABLE, HmiPrinterGetStatus(&status));
  // A failed query leaves the caller's status untouched.
  EXPECT_EQ(9, status);
  EXPECT_EQ(HMI_ERR_FAILED, HmiPrinterPrint("x"));  // no handle
}

TEST_F(Printer, ThroughTheSimulatedPrinter) {
  etl.model = 8550;
  ASSERT_EQ(0, HmiPrinterOpen());
  EXPECT_EQ(2u, g_hHmiPrinter);
  uint16_t status = 9;
  EXPECT_EQ(0, HmiPrinterGetStatus(&status));  // level unknown, paper present
  EXPECT_EQ(0, status);
  EXPECT_EQ(0, HmiPrinterPrint("x"));
  EXPECT_EQ(0, HmiPrinterLineFeed(2));
  const uint8_t image[1] = {0x80};
  EXPECT_EQ(0, HmiPrinterPrintImageWait(image, 1, 1, 0, 3));
  EXPECT_EQ(0, HmiPrinterClose());
  // The first close gave up the handle, so a second one has nothing to close.
  EXPECT_EQ(HMI_ERR_FAILED, HmiPrinterClose());
}

// The simulated printer with its paper taken out: the wrappers' "out of
// paper", a status that says the paper is absent, and the printer still
// opens and closes.
TEST_F(Printer, SimulatedPrinterWithoutPaper) {
  etl.model = 8550;
  zuk::sim::printer_set_paper(false);
  ASSERT_EQ(0, HmiPrinterOpen());
  uint16_t status = 9;
  EXPECT_EQ(0, HmiPrinterGetStatus(&status));
  EXPECT_EQ(2, status);
  const uint8_t image[1] = {0x80};
  // Opening and asking the status worked without paper; only the calls that would mark or move it
  // report the lack.
  EXPECT_EQ(HMI_ERR_PRINTER_OUT_OF_PAPER, HmiPrinterPrint("x"));
  EXPECT_EQ(HMI_ERR_PRINTER_OUT_OF_PAPER, HmiPrinterTextFeed(1));
  EXPECT_EQ(HMI_ERR_PRINTER_OUT_OF_PAPER, HmiPrinterLineFeed(2));
  EXPECT_EQ(HMI_ERR_PRINTER_OUT_OF_PAPER, HmiPrinterPrintImageWait(image, 1, 1, 0, 3));
  zuk::sim::printer_set_paper(true);
  EXPECT_EQ(0, HmiPrinterGetStatus(&status));
  EXPECT_EQ(0, status);
  EXPECT_EQ(0, HmiPrinterPrintImageWait(image, 1, 1, 0, 3));
  EXPECT_EQ(0, HmiPrinterClose());
}

// The paper's raster lines, counted.
class PaperCounter : public SimWindows {
 public:
  void print_line(unsigned char*) override { ++lines; }
  int lines = 0;
};

// A trace from another task is noted on the simulated printer, which traces
// each line it prints: that trace must be dropped, not noted again.
TEST_F(Printer, TraceFromAnotherTaskIsNotedOnceOnThePaper) {
  etl.model = 8550;
  PaperCounter paper;
  // The counter lives in this function, so the previous glue is put back before the end.
  SimWindows* const previous = sim_set_windows(&paper);
  tracelog_platform_init();
  ASSERT_EQ(0, HmiPrinterOpen());
  // Gives the main task another number, so that the running task counts as a different one.
  mainTaskID = 7;
  TRACE(RNM, "from another task");
  // The second way into the trace, by a direct call instead of the macro.
  tracelog_cv_post(2, trace_module_list::RNM, "posted from it");
  EXPECT_GT(paper.lines, 0);
  // The flag must be down again once the note is printed.
  EXPECT_FALSE(tracelog().tracelog_active);
  mainTaskID = 0;
  EXPECT_EQ(0, HmiPrinterClose());
  sim_set_windows(previous);
}

// A feed key's text lines are as high as a printed text line, spacing
// included; the raster feed keeps its one dot per line.
TEST_F(Printer, TextFeedAdvancesByWholeTextLines) {
  etl.model = 8550;
  PaperCounter paper;
  SimWindows* const previous = sim_set_windows(&paper);
  ASSERT_EQ(0, HmiPrinterOpen());
  ASSERT_EQ(0, HmiPrinterPrint("x"));
  // The height is measured from a printed line instead of being fixed here. If it were 16, the
  // feed of 4 below would have to give 64 raster lines.
  const int text_line = paper.lines;
  EXPECT_GE(text_line, 16);
  // Zeroed before each feed so that the count covers that feed alone.
  paper.lines = 0;
  EXPECT_EQ(0, HmiPrinterTextFeed(4));
  EXPECT_EQ(paper.lines, 4 * text_line);
  paper.lines = 0;
  EXPECT_EQ(0, HmiPrinterTextFeedWait(1));
  EXPECT_EQ(paper.lines, text_line);
  paper.lines = 0;
  EXPECT_EQ(0, HmiPrinterLineFeed(4));
  EXPECT_EQ(paper.lines, 4);
  EXPECT_EQ(0, HmiPrinterClose());
  sim_set_windows(previous);
}

TEST_F(Printer, ResultsConverted) {
  // The last pair stands for platform errors without a counterpart of their own, which become the
  // general failure.
  const std::pair<int, int> cases[] = {{0, 0},
                                       {PRN_ERR_OUT_OF_MEMORY, HMI_ERR_NOT_ENOUGH_MEM},
                                       {ERR_UNKNOWN_PERIPHERAL, HMI_ERR_PRINTER_NOT_AVAILABLE},
                                       {PRN_ERR_OUT_OF_PAPER, HMI_ERR_PRINTER_OUT_OF_PAPER},
                                       {ERR_BUSY, HMI_ERR_PRINTER_BUSY},
                                       {ERR_INVALID_HANDLE, HMI_ERR_FAILED}};
  use_fake();
  for (const auto& [platform, ours] : cases) {
    // Each code is tried on the converter itself and then through three wrappers, which must give
    // the same answer.
    EXPECT_EQ(ours, ConvertPrinterRc(platform));
    fake.rc = static_cast<int16_t>(platform);
    EXPECT_EQ(ours, HmiPrinterPrintWait("line")) << platform;
    EXPECT_EQ(ours, HmiPrinterLineFeed(2)) << platform;
    EXPECT_EQ(ours, HmiPrinterTextFeed(2)) << platform;
  }
}

TEST_F(Printer, OpenAndCloseKeepTheHandle) {
  use_fake();
  ASSERT_EQ(0, HmiPrinterOpen());
  EXPECT_EQ(2u, g_hHmiPrinter);
  fake.rc = ERR_BUSY;
  // Close reports the general failure even for a busy printer, which other calls report as busy.
  // The handle stays, so the close can be tried again.
  EXPECT_EQ(HMI_ERR_FAILED, HmiPrinterClose());
  EXPECT_EQ(2u, g_hHmiPrinter);
  fake.rc = 0;
  EXPECT_EQ(0, HmiPrinterClose());
  EXPECT_EQ(2u, fake.closed);
  EXPECT_EQ(0u, g_hHmiPrinter);
  // With no printer open, finalizing succeeds where a plain close would fail.
  EXPECT_EQ(0, HmiPrinterFinalize());
}

TEST_F(Printer, ImageFlagTranslated) {
  use_fake();
  // The low two bits are renumbered: 1 becomes 0, 2 stays 2 and 3 becomes 1. Bits 0x08, 0x10 and
  // 0x20 pass through, while 0x04, 0x40 and 0x80 are dropped. So 0x1B, which is 0x18 + 3, is sent
  // as 0x18 + 1 = 0x19.
  const std::pair<uint32_t, uint32_t> cases[] = {{0x1B, 0x19}, {0x01, 0x00}, {0x02, 0x02},
                                                 {0x03, 0x01}, {0x24, 0x20}, {0xC0, 0x00}};
  const uint8_t image[1] = {0x80};
  for (const auto& [flag, sent] : cases) {
    ASSERT_EQ(0, HmiPrinterPrintImageWait(image, 1, 1, 0, flag));
    EXPECT_EQ(sent, fake.image_flag) << flag;
  }
}

TEST_F(Printer, StatusFromTheLevelThenThePaper) {
  use_fake();
  struct Case {
    uint8_t level;
    uint32_t paper;
    uint16_t status;
    std::size_t requests;
  };
  // Levels 'n', 'y' and 'a' settle the status with one request; the paper value 9 shows that it is
  // not consulted. Any other level leads to a second request, whose 0, 1 and 7 become 0, 2 and 3.
  const Case cases[] = {{'n', 9, 0, 1}, {'y', 9, 1, 1}, {'a', 9, 2, 1},
                        {'?', 0, 0, 2}, {'?', 1, 2, 2}, {'?', 7, 3, 2}};
  for (const Case& c : cases) {
    fake.requests.clear();
    fake.level = c.level;
    fake.paper = c.paper;
    uint16_t status = 99;
    ASSERT_EQ(0, HmiPrinterGetStatus(&status));
    EXPECT_EQ(c.status, status) << c.level << c.paper;
    EXPECT_EQ(c.requests, fake.requests.size()) << c.level << c.paper;
  }
  // These are the requests of the last case, the level being asked before the paper.
  EXPECT_EQ(PRN_CTRL_STATUS_LEVEL_PAPER, fake.requests[0]);
  EXPECT_EQ(PRN_CTRL_STATUS_PAPER, fake.requests[1]);
  fake.rc = PRN_ERR_NO_PRINTER;
  uint16_t status = 0;
  EXPECT_EQ(HMI_ERR_PRINTER_NOT_AVAILABLE, HmiPrinterGetStatus(&status));
}

}  // namespace
