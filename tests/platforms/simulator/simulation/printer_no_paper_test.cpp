// The printer without paper: every print request answers "out of paper" and
// leaves the paper as it was; with the paper back the same requests print
// what they always printed.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/platforms/simulator/simulation/printer_paper.h"
#include "utils/common/module_state.h"

namespace {

using zuk_test::RasterLine;

class PrinterNoPaper : public zuk_test::PrinterTest {};

constexpr std::uint8_t kImage[] = {0xF0, 0x0F};

struct PrintCase {
  const char* what;
  std::function<std::int16_t(std::uint32_t)> print;
};

const PrintCase kPrints[] = {
    {"text", [](std::uint32_t h) { return prnPrint(h, "AB"); }},
    {"text, waiting", [](std::uint32_t h) { return prnPrintWait(h, "AB"); }},
    {"empty text", [](std::uint32_t h) { return prnPrint(h, ""); }},
    {"image", [](std::uint32_t h) { return prnImagePrint(h, kImage, 1, 2, 0, 8); }},
    {"image, waiting", [](std::uint32_t h) { return prnImagePrintWait(h, kImage, 2, 1, 1, 2); }},
    {"feed", [](std::uint32_t h) { return prnLinefeed(h, 3); }},
    {"feed, waiting", [](std::uint32_t h) { return prnLinefeedWait(h, 1); }},
};

TEST_F(PrinterNoPaper, EveryPrintAnswersOutOfPaperThenPrintsAgain) {
  for (const PrintCase& c : kPrints) {
    forget();
    etl.model = 8550;
    const std::uint32_t h = open();
    paper.lines.clear();
    ASSERT_EQ(c.print(h), 0) << c.what;
    const std::vector<RasterLine> with_paper = paper.lines;
    ASSERT_FALSE(with_paper.empty()) << c.what;

    paper.lines.clear();
    zuk::sim::printer_set_paper(false);
    EXPECT_FALSE(zuk::sim::printer_has_paper());
    EXPECT_EQ(c.print(h), PRN_ERR_OUT_OF_PAPER) << c.what;
    EXPECT_TRUE(paper.lines.empty()) << c.what;
    // The channel stays open: the paper is back and the same request prints
    // the same lines.
    zuk::sim::printer_set_paper(true);
    EXPECT_EQ(c.print(h), 0) << c.what;
    EXPECT_EQ(paper.lines, with_paper) << c.what;
    EXPECT_EQ(prnClose(h), 0) << c.what;
  }
}

// A refused request is still checked first: a wrong handle or a bad request
// says so, not that the paper is out.
TEST_F(PrinterNoPaper, RequestsAreCheckedBeforeThePaper) {
  const std::uint32_t h = open();
  zuk::sim::printer_set_paper(false);
  EXPECT_EQ(prnPrint(0, "A"), ERR_INVALID_HANDLE);  // PRIMARY is not open
  EXPECT_EQ(prnPrint(h, nullptr), ERR_INVALID_PARAMETER);
  EXPECT_EQ(prnImagePrint(h, kImage, 0, 1, 0, 0), PRN_ERR_BAD_REQUEST);
  EXPECT_EQ(prnImagePrint(h, nullptr, 1, 1, 0, 0), ERR_INVALID_PARAMETER);
  // No line to feed, nothing asked of the paper.
  EXPECT_EQ(prnLinefeed(h, 0), 0);
  EXPECT_TRUE(paper.lines.empty());
}

// Without paper a channel still opens and closes, and the printer says the
// paper is absent; the level stays unknown.
TEST_F(PrinterNoPaper, OpenCloseAndStatus) {
  zuk::sim::printer_set_paper(false);
  const std::uint32_t h = open("PRIMARY");
  prnControlReq_t req{PRN_CTRL_STATUS_PAPER, 0};
  prnControlRes_t res{};
  ASSERT_EQ(prnControl("DEFAULT", &req, &res), 0);
  EXPECT_EQ(res.res.paper, PRN_CTRL_PAPER_ABSENT);
  req.type = PRN_CTRL_STATUS_LEVEL_PAPER;
  ASSERT_EQ(prnControl("DEFAULT", &req, &res), 0);
  EXPECT_EQ(res.res.level[0], '?');
  EXPECT_EQ(prnClose(h), 0);

  zuk::sim::printer_set_paper(true);
  req.type = PRN_CTRL_STATUS_PAPER;
  ASSERT_EQ(prnControl("DEFAULT", &req, &res), 0);
  EXPECT_EQ(res.res.paper, PRN_CTRL_PAPER_DETECT);
}

// A deferred channel refuses images once the paper is out, and the images
// it queued before are lost at its close, which says so and closes it.
TEST_F(PrinterNoPaper, DeferredImagesNeedPaperWhenQueuedAndWhenClosed) {
  const std::uint32_t h = open("SECONDA", 1);
  ASSERT_EQ(prnImagePrint(h, kImage, 1, 2, 0, 0), 0);
  zuk::sim::printer_set_paper(false);
  EXPECT_EQ(prnImagePrint(h, kImage, 1, 2, 0, 0), PRN_ERR_OUT_OF_PAPER);
  EXPECT_EQ(prnClose(h), PRN_ERR_OUT_OF_PAPER);
  EXPECT_EQ(zuk::sim::open_printer_channel(h), nullptr);
  EXPECT_TRUE(zuk::sim::printer_state().channels[h].req_lh.empty());
  EXPECT_TRUE(paper.lines.empty());
  // Nothing queued: the close has nothing to lose.
  EXPECT_EQ(open("SECONDA", 1), h);
  EXPECT_EQ(prnClose(h), 0);

  zuk::sim::printer_set_paper(true);
  EXPECT_EQ(open("SECONDA", 1), h);
  ASSERT_EQ(prnImagePrint(h, kImage, 1, 2, 0, 0), 0);
  EXPECT_TRUE(paper.lines.empty());
  EXPECT_EQ(prnClose(h), 0);
  EXPECT_EQ(paper.lines.size(), 1u);
}

TEST_F(PrinterNoPaper, PowerCycleLoadsThePaper) {
  zuk::sim::printer_set_paper(false);
  zuk::reset_all_state();
  EXPECT_TRUE(zuk::sim::printer_has_paper());
}

}  // namespace
