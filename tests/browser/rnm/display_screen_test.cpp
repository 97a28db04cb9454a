// A compiled display screen of text, a variable, a rule and blocks, opened,
// laid out and drawn through the render manager on a started display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "browser/http/http_cache.h"
#include "browser/rnm/CBlock.h"
#include "browser/rnm/CScroller.h"
#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_cx.h"
#include "browser/rnm/rnm_errors.h"
#include "browser/services/services.h"
#include "tests/browser/rnm/layout_fixture.h"
#include "tests/browser/rnm/scr_image_builder.h"
#include "tests/browser/rnm/golden_screen.h"
#include "tools/scrlgen/scrl_bitmaps.h"
#include "varlib/varlib.h"

namespace {

// Writes compiled display screens record by record, serves them to the renderer through a fetch
// hook and checks what layout and drawing make of them. open() puts the bytes where the hook finds
// them and starts a context; a test then calls RnmLoadContent, which makes the screen object, and
// RnmRender, which draws it or pages through it. The results are read from object positions, from
// single pixels and from approved pictures. The variable store is opened for each test, with
// "amount" in the scope of the current service.
constexpr char kPage[] = "http://host/page.tml#s";

class DisplayScreenTest : public LayoutTest {
 protected:
  // Static so that the fetch hook, which captures nothing, can read it.
  static inline std::vector<uint8_t> image;

  void SetUp() override {
    LayoutTest::SetUp();
    // The store has to be open before a scope is created in it, and the scope has to exist before
    // the variable is added.
    ASSERT_EQ(0, VarlibInit(0));
    service_set_current_id("svc");
    auto scope = VarlibCreateScope("svc");
    ASSERT_TRUE(scope.ok());
    scope_ = *scope;
    const char* value = "42.00";
    ASSERT_EQ(0, VarlibAddToScope(scope_, "amount", TML_VAR_STRING, value, TML_VAR_STRING, 24, 256, nullptr));
    std::filesystem::create_directories(root_ / "images");
    for (const auto& bitmap : zuk::scrlgen::kArrowBitmaps) {
      const auto bytes = zuk::scrlgen::arrow_bitmap_file(bitmap);
      write_host(root_ / "images" / std::string(bitmap.name), std::string(bytes.begin(), bytes.end()));
    }
    previous_ = http_set_fetch_hooks({nullptr, [](const char* uri, uint8_t** data) {
                                        // The whole URI is compared, fragment included, and a
                                        // request for anything else gets a negative result.
                                        if (std::strcmp(uri, kPage) != 0) return -32402;
                                        *data = static_cast<uint8_t*>(std::malloc(image.size() + 1));
                                        std::memcpy(*data, image.data(), image.size());
                                        return static_cast<int>(image.size());
                                      }});
  }
  void TearDown() override {
    // The screen goes before the store that its variable lives in, and the base fixture goes last.
    if (cx_ != nullptr) RnmClose(cx_);
    http_set_fetch_hooks(previous_);
    rnm_glob->reset();
    VarlibClose();
    service_set_current_id(nullptr);
    LayoutTest::TearDown();
  }

  // A display screen: a heading block, a paragraph with the variable, a
  // rule, and `lines` more lines of text.
  static std::vector<uint8_t> page(int lines, bool mono = false) {
    // The two displays count in opposite directions: ink is 0 and paper 255 in colour, but ink is
    // 1 and paper 0 in monochrome. The heading's shade has no grey to use there and becomes solid
    // ink.
    const uint8_t ink = mono ? 1 : 0;
    const uint8_t paper = mono ? 0 : 255;
    const uint8_t shade = mono ? 1 : 0x1C;
    ScrImage img(DISPLAY_SCREEN);
    img.screen_props();
    img.section(SCR_HDR_BODY);
    // The body's block: transparent, no frame, automatic sizes.
    img.u8(SCR_TAG_BLOCK);
    // A block records where it ends, which isn't known until its children are written. The place
    // is reserved here and filled by patch16_here after the last child; an inner block has to be
    // patched before its parent.
    const std::size_t root_end = img.reserve16();
    img.u8(15);
    for (int i = 0; i < 8; ++i) img.u16(0);
    img.u16(0xFFFF).u16(0xFFFF).str("").u8(0);
    const auto format = [&](uint8_t fg, uint8_t bg, uint8_t font, uint8_t align) {
      img.u8(fg).u8(bg).u8(font).u8(align).u8(0).u16(0xFFFF).u16(0xFFFF);
    };
    // A centred heading in a block with a background.
    img.u8(SCR_TAG_BLOCK);
    const std::size_t head_end = img.reserve16();
    img.u8(shade);
    // The eight values alternate between 2 and 4. The 4 is what puts the left edge of the
    // heading's background at x = 4.
    for (int i = 0; i < 8; ++i) img.u16(i % 2 == 0 ? 2 : 4);
    img.u16(0xFFFF).u16(0xFFFF).str("").u8(0);
    img.u8(SCR_TAG_TEXT);
    // The last argument is 4 + 24 = 28. The other texts pass 24 alone and are not centred.
    format(paper, 15, 0x42, 2 << 1 | 3 << 3);
    img.str("Corner Shop");
    img.patch16_here(head_end);
    img.u8(SCR_TAG_TEXT);
    format(ink, 15, 0, 3 << 3);
    img.str("Amount due: ");
    img.u8(SCR_TAG_GETVAR);
    format(ink, 15, 0x08, 3 << 3);
    img.str("amount").vr_none();
    img.u8(SCR_TAG_HR).u16(0x4032).u16(2);
    for (int i = 0; i < lines; ++i) {
      img.u8(SCR_TAG_TEXT);
      format(ink, 15, 0, 3 << 3);
      // The line break ends each text, so every count of `lines` adds a line of height to the
      // screen.
      img.str("Line " + std::to_string(i + 1) + " of the receipt\n");
    }
    img.patch16_here(root_end);
    return img.done();
  }

  // A display screen of `blocks` blocks 200 px high, each with one line of
  // text naming it: 200 of them stand 40,000 px, beyond a 16-bit position.
  static std::vector<uint8_t> tall_page(int blocks) {
    ScrImage img(DISPLAY_SCREEN);
    img.screen_props();
    img.section(SCR_HDR_BODY);
    // Writes a block's head and returns the place of its end, which the caller patches once the
    // children are written. A height of 0xFFFF leaves the block to grow with its content.
    const auto block = [&](uint16_t height) {
      img.u8(SCR_TAG_BLOCK);
      const std::size_t end = img.reserve16();
      img.u8(15);
      for (int i = 0; i < 8; ++i) img.u16(0);
      img.u16(0xFFFF).u16(height).str("").u8(0);
      return end;
    };
    const std::size_t root_end = block(0xFFFF);
    for (int i = 0; i < blocks; ++i) {
      // With 200 blocks the last one starts at 199 * 200 = 39,800, past the 32,767 that a signed
      // 16-bit number can hold.
      const std::size_t end = block(200);
      img.u8(SCR_TAG_TEXT);
      img.u8(0).u8(15).u8(0).u8(3 << 3).u8(0).u16(0xFFFF).u16(0xFFFF);
      img.str("Block " + std::to_string(i + 1));
      img.patch16_here(end);
    }
    img.patch16_here(root_end);
    return img.done();
  }

  // The bytes must be stored before RnmInit, as the hook serves whatever `image` holds. A second
  // call overwrites cx_, so a test that opens twice has to close the first context itself.
  rnm_cx* open(std::vector<uint8_t> bytes) {
    image = std::move(bytes);
    cx_ = RnmInit(kPage);
    return cx_;
  }

  // Counts black over the whole display, so the heading's shade of 0x1C adds nothing. The number
  // serves for comparing two drawings, not as an exact measure.
  int ink_pixels() {
    int n = 0;
    Canvas& c = screen();
    for (int yy = 0; yy < c.h; ++yy)
      for (int xx = 0; xx < c.w; ++xx) n += screen_pixel(xx, yy) == COLOR_BLACK ? 1 : 0;
    return n;
  }

  void expect_approved(const std::string& name) {
    EXPECT_TRUE(zuk_test::matches_approved(zuk_test::display_picture_rgb(screen()), name));
  }

  tml_scope* scope_ = nullptr;
  rnm_cx* cx_ = nullptr;
  http_fetch_hooks previous_;
};

class DisplayScreenMonoTest : public DisplayScreenTest {
 protected:
  // Only the model differs. The page doesn't follow from it, so a test has to ask page() for
  // monochrome colours itself.
  int model() const override { return 5100; }
};

TEST_F(DisplayScreenTest, LoadsLaysOutAndDraws) {
  rnm_cx* cx = open(page(2));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx)) << RnmErrno();
  zuk::rnm::CScreen& screen_obj = *cx->screen;
  ASSERT_NE(nullptr, screen_obj.block);
  // The arrows are the root block's last children.
  ASSERT_NE(nullptr, screen_obj.scrl_up);
  ASSERT_NE(nullptr, screen_obj.scrl_dn);
  const auto& items = screen_obj.block->items;
  ASSERT_LE(2u, items.size());
  EXPECT_EQ(screen_obj.scrl_dn, items.back().get());
  EXPECT_EQ(nullptr, RnmRender(cx, RNM_RENDER, nullptr));
  EXPECT_EQ(0, RnmErrno());
  EXPECT_GT(screen_obj.bottom, 0);
  // With two extra lines the content ends above row 240, the case in which nothing needs to
  // scroll.
  EXPECT_LT(screen_obj.bottom, 240);
  EXPECT_GT(ink_pixels(), 100);
  expect_approved("display_8550");
}

// The heading's block has no width of its own: its background fills the
// display between its margins of 4, its text centred in it.
TEST_F(DisplayScreenTest, HeadingBackgroundSpansTheWidthBetweenItsMargins) {
  rnm_cx* cx = open(page(2));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx)) << RnmErrno();
  EXPECT_EQ(nullptr, RnmRender(cx, RNM_RENDER, nullptr));
  ASSERT_EQ(0, RnmErrno());
  // The middle of the shaded rows, where the text is.
  int top = -1;
  int bottom = -1;
  for (int yy = 0; yy < screen().h; ++yy) {
    // Column 5 lies just inside the background, which starts at 4, and well to the left of the
    // centred text, so it meets the shade in the heading's rows.
    if (screen_pixel(5, yy) != 0x1C) continue;
    if (top < 0) top = yy;
    bottom = yy;
  }
  ASSERT_LE(0, top);
  const int row = (top + bottom) / 2;
  int shade_from = -1;
  int shade_to = -1;
  int text_from = -1;
  int text_to = -1;
  for (int xx = 0; xx < screen().w; ++xx) {
    const int v = screen_pixel(xx, row);
    if (v == 0x1C && shade_from < 0) shade_from = xx;
    if (v == 0x1C) shade_to = xx;
    // White is also the colour of the page to both sides. It counts as text only once the shade
    // has begun, and only left of column 236, where the right margin starts.
    if (v == 255 && shade_from >= 0 && text_from < 0) text_from = xx;
    if (v == 255 && shade_from >= 0 && xx < 236) text_to = xx;
  }
  EXPECT_EQ(4, shade_from);
  EXPECT_EQ(235, shade_to);
  ASSERT_LT(0, text_from);
  // The gaps on both sides of the text may differ by 3 pixels. Text from 80 to 160 would leave 76
  // and 75 and pass.
  EXPECT_NEAR(text_from - 4, 235 - text_to, 3);
}

TEST_F(DisplayScreenMonoTest, LoadsLaysOutAndDraws) {
  rnm_cx* cx = open(page(2, true));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx)) << RnmErrno();
  EXPECT_EQ(nullptr, RnmRender(cx, RNM_RENDER, nullptr));
  EXPECT_EQ(0, RnmErrno());
  expect_approved("display_5100");
}

TEST_F(DisplayScreenTest, LongContentScrollsAndShortContentStaysAtTheTop) {
  rnm_cx* cx = open(page(30));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx)) << RnmErrno();
  EXPECT_EQ(nullptr, RnmRender(cx, RNM_RENDER, nullptr));
  zuk::rnm::CScreen& s = *cx->screen;
  EXPECT_GT(s.bottom, 240);
  // The window starts at the top, so there is something below it and nothing above: the down arrow
  // is enabled and the up arrow is not.
  EXPECT_EQ(0, s.targ->next_scrl_pos);
  EXPECT_EQ(1, s.scrl_dn->focus_info.enabled);
  EXPECT_EQ(0, s.scrl_up->focus_info.enabled);
  // A touch on the down arrow finds it.
  rnm_focus_element* touched = RnmProcessTouch(cx, s.scrl_dn->x, s.scrl_dn->y);
  EXPECT_EQ(&s.scrl_dn->focus_info, touched);
}

TEST_F(DisplayScreenTest, ScreenTallerThanSixteenBitsShowsItsTopAndPagesToItsEnd) {
  rnm_cx* cx = open(tall_page(200));
  ASSERT_NE(nullptr, cx) << RnmErrno();
  ASSERT_EQ(0, RnmLoadContent(cx)) << RnmErrno();
  EXPECT_EQ(nullptr, RnmRender(cx, RNM_RENDER, nullptr));
  ASSERT_EQ(0, RnmErrno());
  zuk::rnm::CScreen& s = *cx->screen;
  // 200 blocks of 200 pixels each; a height kept in 16 signed bits would have come out negative.
  EXPECT_EQ(40000, s.block->height);
  EXPECT_EQ(0, s.targ->par_y_offset);
  expect_approved("display_tall_top");
  int pages = 0;
  // The limit of 400 ends the loop if paging never reaches the end, and the check after it then
  // fails instead of the test hanging.
  while (s.targ->eodns() == 0 && pages < 400) {
    EXPECT_EQ(nullptr, RnmRender(cx, RNM_PG_DN, nullptr));
    ASSERT_EQ(0, RnmErrno()) << "page-down " << pages;
    ++pages;
  }
  EXPECT_EQ(1, s.targ->eodns());
  // Page by page, not in one jump.
  EXPECT_GT(pages, 40000 / s.targ->height);
  EXPECT_LT(pages, 400);
  // The last block's foot is the window's foot.
  EXPECT_EQ(s.bottom, s.targ->par_y_offset + s.targ->y + s.targ->height);
  expect_approved("display_tall_end");
}

TEST_F(DisplayScreenTest, ChangedVariableShowsAfterRelayout) {
  rnm_cx* cx = open(page(0));
  ASSERT_NE(nullptr, cx);
  ASSERT_EQ(0, RnmLoadContent(cx));
  EXPECT_EQ(nullptr, RnmRender(cx, RNM_RENDER, nullptr));
  const int before = ink_pixels();
  // The new value is longer than "42.00" and nothing else on the page changes, so more black
  // pixels can only come from the variable.
  ASSERT_EQ(0, VarlibWrite(scope_, "amount", "1234567.89 EUR"));
  RnmClose(cx);
  // Cleared so that TearDown can't close the old context a second time if the test stops before
  // the next one is opened.
  cx_ = nullptr;
  cx = open(page(0));
  ASSERT_NE(nullptr, cx);
  ASSERT_EQ(0, RnmLoadContent(cx));
  EXPECT_EQ(nullptr, RnmRender(cx, RNM_RENDER, nullptr));
  EXPECT_GT(ink_pixels(), before);
}

}  // namespace
