/*
 * Checks which depth a drawing target picks and when it holds a bitmap, and how background
 * pictures are read, wait for their data and are tiled. A test puts a picture into the fixture's
 * images, builds the bytes of a description and hands them to CBgrndImage::ctor, which moves the
 * read pointer past what it took. The background is then drawn through a CDrawWin onto a small
 * canvas whose pixels are counted. Mode, screen type and terminal capabilities are globals, so
 * they are set before the target is made.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "browser/rnm/CBgrndImage.h"
#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CTargetCanvas.h"
#include "browser/rnm/rnm_errors.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "tests/browser/rnm/rnm_fixture.h"

namespace {

using zuk::rnm::CBgrndImage;
using zuk::rnm::CDrawWin;
using zuk::rnm::CTargetCanvas;

class RnmCanvas : public RnmTest {
 protected:
  // A background description: address, repeat and (screen) attachment.
  static std::vector<uint8_t> description(const std::string& uri, uint8_t repeat, int attach = -1) {
    std::vector<uint8_t> d(uri.begin(), uri.end());
    d.push_back(0);
    d.push_back(repeat);
    // Without an attachment the byte is left out altogether, and the reader has to be told so: its
    // first argument is 1 only when the byte is there.
    if (attach >= 0) d.push_back(static_cast<uint8_t>(attach));
    // A mark behind the description: after a correct read the pointer stands on it.
    d.push_back(0xEE);  // what follows
    return d;
  }

  // A cached 4 x 3 picture of colour 7 and a background over it.
  std::unique_ptr<CBgrndImage> background(uint8_t repeat, int attach) {
    // The picture has to be there before the background is made, which otherwise would be put on
    // the waiting list. All 12 pixels have colour 7, so a whole tile adds 12 to painted().
    images["http://h/b.bmp"] = image(4, 3, 8, std::vector<uint8_t>(12, 7));
    const auto desc = description("http://h/b.bmp", repeat, attach);
    const uint8_t* p = desc.data();
    auto bg = CBgrndImage::ctor(attach >= 0 ? 1 : 0, p, desc.data() + desc.size());
    EXPECT_NE(nullptr, bg);
    return bg;
  }

  // Tiles drawn: the top-left pixels of colour 7 that start a tile.
  static int painted(const HmiCanv& c) {
    int n = 0;
    // Goes through the bitmap as one byte a pixel, so it fits canvases of depth 8 only.
    for (int i = 0; i < c.w * c.h; ++i) n += c.bm[i] == 7 ? 1 : 0;
    return n;
  }
};

TEST_F(RnmCanvas, DepthByModeAndTerminal) {
  struct Case {
    color_mode mode;
    ScrType type;
    uint32_t caps;
    int16_t depth;
  };
  // Depth 24 needs all three: colour mode, a display and the true-colour capability. Printing in
  // colour stays at 8, and monochrome is 1 on either.
  const Case cases[] = {
      {COLOR_SCR, DISPLAY_SCREEN, 0, 8},
      {MONOCHROME_SCR, DISPLAY_SCREEN, 0, 1},
      {COLOR_SCR, DISPLAY_SCREEN, HW_TRUE_COLOR_SCR, 24},
      {COLOR_SCR, PRINT_SCREEN, HW_TRUE_COLOR_SCR, 8},
      {MONOCHROME_SCR, PRINT_SCREEN, HW_TRUE_COLOR_SCR, 1},
  };
  for (const Case& c : cases) {
    rnm_glob->c_mode = c.mode;
    rnm_glob->scrtype = c.type;
    terminal_info.capabilities = c.caps;
    // The depth is settled here from the globals set above; canvas_init() only adds the bitmap.
    auto target = CTargetCanvas::ctor(20, 10, 0);
    ASSERT_NE(nullptr, target);
    EXPECT_EQ(c.depth, target->target.depth);
    EXPECT_EQ(nullptr, target->target.bm);  // not allocated yet
    ASSERT_EQ(0, target->canvas_init());
    EXPECT_NE(nullptr, target->target.bm);
    EXPECT_EQ(c.depth, target->target.depth);
    EXPECT_EQ(1, target->root);
    EXPECT_EQ(0, target->clear_canvas());
    EXPECT_EQ(0, target->free_canvas());
    EXPECT_EQ(nullptr, target->target.bm);
  }
  // The capabilities are global and would otherwise reach the tests that follow.
  terminal_info.capabilities = 0;
}

TEST_F(RnmCanvas, EmptyAddressConsumesItsBytes) {
  for (const int attach : {-1, 1}) {
    const auto desc = description("", zuk::rnm::bckgrndRepeat, attach);
    const uint8_t* p = desc.data();
    auto bg = CBgrndImage::ctor(attach >= 0 ? 1 : 0, p, desc.data() + desc.size());
    ASSERT_NE(nullptr, bg);
    // An empty address still has its terminator, repeat and attachment bytes consumed, so that the
    // reader goes on at the right place.
    EXPECT_EQ(0xEE, *p);
    EXPECT_EQ(0, bg->is_set());
  }
  // A description cut short is refused, nothing read past it.
  const uint8_t cut[] = {'a', 0};
  const uint8_t* p = cut;
  EXPECT_EQ(nullptr, CBgrndImage::ctor(0, p, cut + sizeof cut));
}

TEST_F(RnmCanvas, MissingPictureWaitsInTheList) {
  const auto desc = description("http://h/none.bmp", zuk::rnm::bckgrndRepeat, 0);
  const uint8_t* p = desc.data();
  // A picture that is not there yet is no failure: the background is made, and its address is
  // listed for fetching.
  auto bg = CBgrndImage::ctor(1, p, desc.data() + desc.size());
  ASSERT_NE(nullptr, bg);
  ASSERT_EQ(1u, rnm_glob->bgrnd_images.size());
  ASSERT_EQ(1u, rnm_glob->uri.size());
  EXPECT_EQ("http://h/none.bmp", rnm_glob->uri.front().uri);
  // Destroying the background takes it off both lists, so no entry is left that refers to it.
  bg.reset();
  EXPECT_TRUE(rnm_glob->bgrnd_images.empty());
  EXPECT_TRUE(rnm_glob->uri.empty());
}

TEST_F(RnmCanvas, RepeatRules) {
  struct Case {
    uint8_t repeat;
    int tiles;  // of the 3 x 3 that cover a 12 x 9 window
  };
  // Tiles of 4 x 3 cover the 12 x 9 window three across and three down: one tile, a row of 3, a
  // column of 3, or all 9.
  const Case cases[] = {{zuk::rnm::bckgrndNoRepeat, 1}, {zuk::rnm::bckgrndRepeatX, 3},
                        {zuk::rnm::bckgrndRepeatY, 3}, {zuk::rnm::bckgrndRepeat, 9}};
  for (const Case& c : cases) {
    TestCanvas canvas(12, 9, 8);
    auto win = CDrawWin::ctor(0, 0, 12, 9, 1);
    win->set_canvas(&canvas, 0);
    auto bg = background(c.repeat, 0);
    ASSERT_EQ(1, bg->is_set());
    ASSERT_EQ(0, bg->draw(*win));
    EXPECT_EQ(c.tiles * 12, painted(canvas)) << int{c.repeat};
    if (c.repeat == zuk::rnm::bckgrndRepeatX) {
      // The last pixel of the third tile in the row: 3 * 4 - 1 = 11 across and 2 down.
      EXPECT_EQ(7, canvas.at(11, 2));
    }
    if (c.repeat == zuk::rnm::bckgrndRepeatY) {
      EXPECT_EQ(7, canvas.at(3, 8));
    }
  }
}

TEST_F(RnmCanvas, ScrollAttachmentMovesWithTheContent) {
  for (const int attach : {zuk::rnm::bckgrndScroll, zuk::rnm::bckgrndFixed}) {
    TestCanvas canvas(4, 20, 8);
    auto win = CDrawWin::ctor(0, 0, 4, 20, 1);
    win->set_canvas(&canvas, 0);
    // The content is scrolled by 13 rows. A fixed background ignores this and paints its 12
    // pixels; a scrolling one moves out of sight.
    win->par_y_offset = 13;
    auto bg = background(zuk::rnm::bckgrndNoRepeat, attach);
    ASSERT_EQ(0, bg->draw(*win));
    // The tile's rows 0..2 sit at -13..-11 when scrolling: off the window.
    EXPECT_EQ(attach == zuk::rnm::bckgrndFixed ? 12 : 0, painted(canvas));
  }
}

TEST_F(RnmCanvas, DrawAltCutsTheLastTile) {
  images["http://h/t.bmp"] = image(10, 10, 8, std::vector<uint8_t>(100, 7));
  const auto desc = description("http://h/t.bmp", zuk::rnm::bckgrndRepeat);
  const uint8_t* p = desc.data();
  auto bg = CBgrndImage::ctor(0, p, desc.data() + desc.size());
  ASSERT_NE(nullptr, bg);
  TestCanvas canvas(40, 12, 8);
  auto win = CDrawWin::ctor(0, 0, 40, 12, 1);
  win->set_canvas(&canvas, 0);
  zuk::rnm::CRect rect;
  rect.x = 2;
  rect.y = 1;
  rect.width = 25;
  rect.height = 10;
  ASSERT_EQ(0, bg->draw_alt(rect, *win));
  // The rectangle's 25 columns by 10 rows make 250.
  EXPECT_EQ(250, painted(canvas));  // tiles of 10, 10 and 5 columns
  EXPECT_EQ(255, canvas.at(1, 1));
  // The rectangle covers columns 2 to 26 and rows 1 to 10: this is its last pixel, and the two
  // checks below look just past its right and bottom edges.
  EXPECT_EQ(7, canvas.at(26, 10));
  EXPECT_EQ(255, canvas.at(27, 1));
  EXPECT_EQ(255, canvas.at(2, 11));
}

}  // namespace

namespace {

TEST_F(RnmCanvas, FailingPixmapLeavesNothingBehind) {
  // The address has 209 characters. Here the constructor fails, unlike for the short missing
  // address above, which is put on the list.
  const auto desc = description("http://h/" + std::string(200, 'x'), zuk::rnm::bckgrndRepeat, 0);
  const uint8_t* p = desc.data();
  EXPECT_EQ(nullptr, CBgrndImage::ctor(1, p, desc.data() + desc.size()));
  EXPECT_EQ(RNM_ERR_RETRIEVE, rnm_glob->err.rnm_errno);
  // A failed background must not stay listed, since the object behind the entry is gone.
  EXPECT_TRUE(rnm_glob->bgrnd_images.empty());
  EXPECT_EQ(desc.data(), p);  // nothing consumed
}

}  // namespace
