// Print screens laid out with the generated fonts at print size and printed
// on the simulated printer: what reaches the paper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "browser/http/http_cache.h"
#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_errors.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
#include "tests/browser/rnm/picture_fixture.h"
#include "tests/browser/rnm/scr_image_builder.h"
#include "tests/platforms/simulator/simulation/printer_paper.h"

namespace {

constexpr char kSlipUri[] = "http://host/slip.tml#s";

class PrintPageTest : public PictureTest {
 protected:
  static inline std::vector<uint8_t> image;

  void SetUp() override {
    PictureTest::SetUp();
    // Over the fixture's windows, which it gives back when it goes.
    paper.emplace();
    terminal_info.capabilities |= HW_PRINTER;
    ASSERT_EQ(0, HmiPrinterOpen());
    previous_ = http_set_fetch_hooks({nullptr, [](const char* uri, uint8_t** data) {
                                        if (std::strcmp(uri, kSlipUri) != 0) return -32402;
                                        *data = static_cast<uint8_t*>(std::malloc(image.size() + 1));
                                        std::memcpy(*data, image.data(), image.size());
                                        return static_cast<int>(image.size());
                                      }});
  }
  void TearDown() override {
    if (cx_ != nullptr) RnmClose(cx_);
    HmiPrinterClose();
    http_set_fetch_hooks(previous_);
    paper.reset();
    PictureTest::TearDown();
  }

  // Opens, loads and renders `bytes`: the render prints it.
  void print(std::vector<uint8_t> bytes) {
    image = std::move(bytes);
    cx_ = RnmInit(kSlipUri);
    ASSERT_NE(nullptr, cx_) << RnmErrno();
    ASSERT_EQ(0, RnmLoadContent(cx_)) << RnmErrno();
    EXPECT_EQ(nullptr, RnmRender(cx_, RNM_RENDER, nullptr));
    EXPECT_EQ(0, RnmErrno());
  }

  // Paper lines with ink on them.
  std::size_t inked_lines() const {
    return static_cast<std::size_t>(std::count_if(paper->lines.begin(), paper->lines.end(), [](const auto& line) {
      return std::any_of(line.begin(), line.end(), [](uint8_t b) { return b != 0; });
    }));
  }

  // A print screen whose body block, `width` wide, holds one text record
  // per line.
  static std::vector<uint8_t> text_lines(const std::vector<std::string>& lines, uint16_t width = 0xFFFF) {
    ScrImage img(PRINT_SCREEN);
    img.screen_props();
    img.section(SCR_HDR_BODY);
    img.u8(SCR_TAG_BLOCK);
    const std::size_t end = img.reserve16();
    img.u8(0).bytes(16).u16(width).u16(0xFFFF).str("").u8(0);
    for (const std::string& line : lines) {
      img.u8(SCR_TAG_TEXT).u8(1).u8(static_cast<uint8_t>(COLOR_TRANSP)).u8(0).u8(3 << 3).u8(0).u16(0xFFFF).u16(0xFFFF).str(line + "\n");
    }
    img.patch16_here(end);
    return img.done();
  }

  std::optional<zuk_test::PaperRoll> paper;
  rnm_cx* cx_ = nullptr;

 private:
  http_fetch_hooks previous_;
};

TEST_F(PrintPageTest, PlainTextLinesReachThePaper) {
  print(text_lines({"CORNER SHOP", "Terminal 0042", "Thank you for your visit, and see you soon!"}));
  ASSERT_NE(nullptr, cx_);
  // Every row of the content, and nothing more, goes on paper.
  EXPECT_LT(3 * 10, cx_->screen->bottom);
  EXPECT_EQ(static_cast<std::size_t>(cx_->screen->bottom), paper->lines.size());
  EXPECT_LT(3u * 5u, inked_lines());
}

// A block declared 0 pixels wide has no room for a single letter: the text
// cannot be placed, and nothing is printed.
TEST_F(PrintPageTest, TextInABlockOfNoWidthIsRefused) {
  image = text_lines({"CORNER SHOP"}, 0);
  cx_ = RnmInit(kSlipUri);
  ASSERT_NE(nullptr, cx_) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx_)) << RnmErrno();
  EXPECT_EQ(nullptr, RnmRender(cx_, RNM_RENDER, nullptr));
  EXPECT_EQ(RNM_ERR_TEXT_POSITION, RnmErrno());
  EXPECT_TRUE(paper->lines.empty());
}

}  // namespace
