// Print screens: pages fed to the printer in bands of rows, the printer's
// refusals, a terminal without a printer, and the pool of offline posts
// reopened on its templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/rnm/CPrint.h"
#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_error.h"
#include "browser/rnm/rnm_errors.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
#include "platforms/terminal/terminfo/terminal_caps.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "tests/browser/rnm/rnm_screen_fixture.h"
#include "tests/support/power_cycle.h"
#include "utils/common/errors.h"

using namespace zuk::rnm;

namespace {

// What the stand-in printer was given, and what it answers in turn (then 0).
struct PrinterLog {
  std::vector<uint32_t> bands;
  std::vector<int16_t> answers;
  std::vector<uint8_t> first_bytes;
};
PrinterLog printed;

int16_t record_band(uint32_t, const uint8_t* image, uint32_t height, uint32_t width, int32_t, uint32_t) {
  EXPECT_EQ(48u, width);
  int16_t answer = 0;
  if (!printed.answers.empty()) {
    answer = printed.answers.front();
    printed.answers.erase(printed.answers.begin());
  }
  if (answer == 0) {
    printed.bands.push_back(height);
    printed.first_bytes.push_back(image[0]);
  }
  return answer;
}

// The platform's answers for a printer out of paper and out of memory.
constexpr int16_t kPlatformNoPaper = -4880;
constexpr int16_t kPlatformNoMemory = -4868;

// A print screen whose body is one block holding a rule `h` rows high.
std::vector<uint8_t> print_screen(uint16_t h) {
  ScrImage img(PRINT_SCREEN);
  img.screen_props();
  img.section(SCR_HDR_BODY);
  const std::size_t end = img.block_head();
  img.u8(SCR_TAG_HR).u16(0xFFFF).u16(h);
  img.patch16_here(end);
  return img.done();
}

class PrintTest : public RnmScreenTest {
 protected:
  void SetUp() override {
    RnmScreenTest::SetUp();
    printed = {};
    stub_ = *zuk::terminal::printer_platform_set(nullptr);
    stub_.image_print_wait = record_band;
    zuk::terminal::printer_platform_set(&stub_);
    caps_ = terminal_info.capabilities;
    cvbr_errlow(0);
  }
  void TearDown() override {
    zuk::terminal::printer_platform_set(nullptr);
    terminal_info.capabilities = caps_;
    RnmScreenTest::TearDown();
  }

  // `rows` rows, each filled with its row number.
  static std::vector<uint8_t> rows_of(int rows) {
    std::vector<uint8_t> out;
    for (int r = 0; r < rows; ++r) out.insert(out.end(), kPrintRowBytes, static_cast<uint8_t>(r));
    return out;
  }

  // A print screen renders without error and sends the printer nothing.
  void expect_nothing_printed() {
    rnm_cx* cx = open(print_screen(10));
    ASSERT_NE(nullptr, cx) << RnmErrno();
    ASSERT_EQ(0, RnmLoadContent(cx));
    EXPECT_EQ(nullptr, RnmRender(cx, RNM_RENDER, nullptr));
    EXPECT_EQ(0, RnmErrno());
    EXPECT_TRUE(printed.bands.empty());
  }

 private:
  zuk::terminal::PrinterPlatform stub_{};
  uint32_t caps_ = 0;
};

TEST_F(PrintTest, RowsGoOutInFullBands) {
  CPrint p;
  const auto page = rows_of(128);
  ASSERT_EQ(0, p.print_image(page.data(), 128));
  EXPECT_EQ((std::vector<uint32_t>{31, 31, 31, 31}), printed.bands);
  EXPECT_EQ((std::vector<uint8_t>{0, 31, 62, 93}), printed.first_bytes);
  EXPECT_EQ(4, p.buf_index);
  const auto more = rows_of(72);
  ASSERT_EQ(0, p.print_image(more.data(), 72));
  EXPECT_EQ((std::vector<uint32_t>{31, 31, 31, 31, 31, 31}), printed.bands);
  // The fifth band starts with the 4 rows held from the first page.
  EXPECT_EQ(124, printed.first_bytes[4]);
  EXPECT_EQ(14, p.buf_index);
  ASSERT_EQ(0, p.finalize());
  EXPECT_EQ(14u, printed.bands.back());
  EXPECT_EQ(7u, printed.bands.size());
  EXPECT_EQ(0, p.buf_index);
  ASSERT_EQ(0, p.finalize());
  EXPECT_EQ(7u, printed.bands.size());
}

TEST_F(PrintTest, ABandExactlyFullLeavesNothingHeld) {
  CPrint p;
  const auto page = rows_of(31);
  ASSERT_EQ(0, p.print_image(page.data(), 31));
  EXPECT_EQ((std::vector<uint32_t>{31}), printed.bands);
  EXPECT_EQ(0, p.buf_index);
}

TEST_F(PrintTest, PrinterRefusals) {
  struct Case {
    const char* label;
    std::vector<int16_t> answers;
    int rc;
    std::vector<uint32_t> bands;
    int first_error;
  };
  const Case cases[] = {
      {"no memory: two halves", {kPlatformNoMemory}, 0, {15, 16}, 0},
      {"no memory twice", {kPlatformNoMemory, kPlatformNoMemory}, RNM_ERR_PRINTING, {}, 0},
      {"no memory, then the second half", {kPlatformNoMemory, 0, kPlatformNoMemory}, RNM_ERR_PRINTING, {15}, 0},
      {"out of paper", {kPlatformNoPaper}, RNM_ERR_OUT_OF_PAPER, {}, -34663},
      {"other failure", {-1}, RNM_ERR_PRINTING, {}, 0},
  };
  for (const Case& c : cases) {
    printed = {};
    printed.answers = c.answers;
    cvbr_errlow(0);
    CPrint p;
    const auto page = rows_of(31);
    EXPECT_EQ(c.rc, p.print_image(page.data(), 31)) << c.label;
    EXPECT_EQ(c.bands, printed.bands) << c.label;
    EXPECT_EQ(c.first_error, cvbr_error_code) << c.label;
  }
}

TEST_F(PrintTest, NoPrinterPrintsNothing) {
  terminal_info.capabilities &= ~HW_PRINTER;
  expect_nothing_printed();
}

// A printer found missing at start-up is not printed on for the rest of the
// run: only a power cycle forgets it.
class DisabledPrinterTest : public PrintTest {
 protected:
  void TearDown() override {
    PrintTest::TearDown();
    zuk_test::power_cycle();
  }
};

TEST_F(DisabledPrinterTest, PrintsNothing) {
  terminal_info.capabilities |= HW_PRINTER;
  terminal_printer_disable();
  expect_nothing_printed();
}

TEST_F(PrintTest, AScreenIsPrintedPageByPage) {
  terminal_info.capabilities |= HW_PRINTER;
  // A rule of 100 rows, printed twice as high: a page of 128 rows and one of 72.
  rnm_cx* cx = open(print_screen(100));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx));
  EXPECT_EQ(nullptr, RnmRender(cx, RNM_RENDER, nullptr));
  EXPECT_EQ(0, RnmErrno());
  EXPECT_EQ(200, cx->screen->bottom);
  EXPECT_EQ((std::vector<uint32_t>{31, 31, 31, 31, 31, 31, 14}), printed.bands);
}

TEST_F(PrintTest, OfflinePostsOpenTheirTemplate) {
  ASSERT_EQ(0, VarlibAddToScope(system_scope, "cvbr.posts_print.header_label", TML_VAR_STRING, "", TML_VAR_STRING,
                                24, 512, nullptr));
  ASSERT_EQ(0, VarlibAddToScope(system_scope, "cvbr.posts_print_mode", TML_VAR_STRING, "desc", TML_VAR_STRING, 24,
                                512, nullptr));
  struct Case {
    const char* label;
    int has_posts;
    uint32_t printer;
    const char* opened;
    const char* header;
  };
  const Case cases[] = {
      {"posts, no printer", 1, 0, "emb://embedded.tml#posts_d_desc", "CV offline posts"},
      {"none, printer", 0, HW_PRINTER, "emb://embedded.tml#posts_p_desc", "No offline posts in\nthe terminal pool"},
  };
  for (const Case& c : cases) {
    terminal_info.capabilities = (terminal_info.capabilities & ~HW_PRINTER) | c.printer;
    rnm_cx* cx = open(print_screen(10));
    ASSERT_NE(nullptr, cx) << c.label;
    // Only the expected template can be read.
    images.clear();
    images[c.opened] = print_screen(20);
    EXPECT_EQ(0, RnmPrintOfflinePosts(cx, c.has_posts)) << c.label;
    EXPECT_EQ(c.has_posts, rnm_glob->offline_posts) << c.label;
    EXPECT_EQ(std::string(kUri), cx->uri) << c.label;
    EXPECT_NE(nullptr, cx->screen) << c.label;
    EXPECT_STREQ(c.header, static_cast<const char*>(*VarlibRead(system_scope, "cvbr.posts_print.header_label")))
        << c.label;
    close();
  }
  // Another mode names another template, which cannot be read here.
  ASSERT_GE(VarlibWrite(system_scope, "cvbr.posts_print_mode", "Value"), 0);
  terminal_info.capabilities &= ~HW_PRINTER;
  rnm_cx* cx = open(print_screen(10));
  ASSERT_NE(nullptr, cx);
  images.clear();
  images["emb://embedded.tml#posts_d_desc"] = print_screen(20);
  EXPECT_EQ(RNM_ERR_RETRIEVE, RnmPrintOfflinePosts(cx, 1));
}

}  // namespace
