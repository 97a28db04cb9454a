// Links around inline content: their children, their extent on the lines,
// touches and their measurement.
#include <gtest/gtest.h>

#include "browser/rnm/CAnchor.h"
#include "browser/rnm/CBlock.h"
#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CImage.h"
#include "browser/rnm/CPositioner.h"
#include "browser/rnm/rnm_errors.h"
#include "tests/browser/rnm/picture_fixture.h"

using namespace zuk::rnm;

namespace {

// A test calls open_anchor(), adds children, then close_anchor() and laid_out(), in that order.
// The records gather in b_ without their block, so the anchor's end can only be completed once the
// block's header is written.
class AnchorTest : public PictureTest {
 protected:
  // Opens an anchor record; close_anchor() fills its end.
  void open_anchor(uint16_t width = 0xFFFF, uint8_t colour = 255) {
    b_.u8(SCR_TAG_ANCHOR).u8(colour);
    for (int i = 0; i < 8; ++i) b_.u16(0);
    b_.u16(width).u16(0xFFFF);
    // Remembers where the 16-bit end stands in b_ before a zero is put there to hold its place.
    end_at_ = b_.bytes().size();
    b_.u16(0);
    put_ref(b_, "http://h/next.tml");
  }
  // Only notes how long b_ is after the last child; laid_out() writes the value into the record.
  void close_anchor() { patch_ = b_.bytes().size(); }
  void image(const char* src) {
    b_.u8(SCR_TAG_IMAGE).u8(255);
    for (int i = 0; i < 10; ++i) b_.u16(0);
    b_.u8(0).u8(0);
    put_ref(b_, src);
    put_ref(b_, "");
  }
  // The block around the records, laid out `w` wide.
  std::unique_ptr<CBlock> laid_out(int16_t w) {
    BodyRecords body;
    body.block();
    std::vector<uint8_t> inner = b_.bytes();
    const std::size_t base = body.bytes().size();
    // The end counts from the start of the whole body, not of b_, so the header's length is added:
    // with a header of 30 bytes and 80 bytes in b_, the field gets 110.
    zuk::le::write16(inner, end_at_, static_cast<uint16_t>(base + patch_));
    for (uint8_t v : inner) body.u8(v);
    body.end();
    CLoader& loader = read(body);
    EXPECT_EQ(LDR_BLOCK, loader.get_next_obj_type());
    auto block = CBlock::ctor(nullptr, LDR_UNKNOWN, alignAuto, COLOR_TRANSP);
    // A refused block comes back as null without a layout, so tests of bad children can check the
    // error code themselves.
    if (block) {
      EXPECT_LT(0, block->position(0, 0, w));
    }
    return block;
  }
  BodyRecords b_;
  std::size_t end_at_ = 0;
  std::size_t patch_ = 0;
};

TEST_F(AnchorTest, TextAndImageSpanTheirLines) {
  g_pictures["http://h/a.bmp"] = picture(20, 10);
  open_anchor();
  b_.text("link");
  image("http://h/a.bmp");
  close_anchor();
  auto block = laid_out(200);
  ASSERT_NE(nullptr, block) << rnm_glob->err.rnm_errno;
  ASSERT_EQ(1u, block->items.size());
  auto* anchor = dynamic_cast<CAnchor*>(block->items[0].get());
  ASSERT_NE(nullptr, anchor);
  ASSERT_EQ(2u, anchor->objs.size());
  // The anchor reaches from the left of its first child to the right of its last.
  EXPECT_EQ(anchor->objs[0]->get_left(), anchor->get_left());
  EXPECT_EQ(anchor->objs[1]->get_right(), anchor->get_right());
  EXPECT_NE(nullptr, anchor->first_line);
  EXPECT_NE(nullptr, anchor->last_line);
  EXPECT_EQ(RNM_ANCHOR, anchor->focus_info.type);
  EXPECT_EQ(VALREF_STRING, anchor->focus_info.focusElements.anchor.uri.type);

  // A touch on the image takes the anchor, one past its right edge nothing.
  auto win = CDrawWin::ctor(0, 0, 240, 240, 1);
  ASSERT_NE(nullptr, win);
  const CImage& img = dynamic_cast<const CImage&>(*anchor->objs[1]);
  focus_param p;
  p.type = FOCUS_BY_COORD;
  p.param.coord = {static_cast<int16_t>(img.inner.x + 1), static_cast<int16_t>(img.inner.y + 1)};
  rnm_focus_element* got = nullptr;
  ASSERT_EQ(0, anchor->set_focus(p, *win, &got));
  EXPECT_EQ(&anchor->focus_info, got);
  // Columns run from x to x + width - 1, so x + width is the first one outside: 20 for a picture
  // of 20 columns at 0.
  p.param.coord = {static_cast<int16_t>(img.inner.x + img.inner.width), static_cast<int16_t>(img.inner.y + 1)};
  // A miss is no error: the call still returns 0, and it must overwrite the element left in got by
  // the touch before.
  ASSERT_EQ(0, anchor->set_focus(p, *win, &got));
  EXPECT_EQ(nullptr, got);
}

TEST_F(AnchorTest, ChildrenItCannotHold) {
  open_anchor();
  b_.hr(0xFFFF, 0xFFFF);
  close_anchor();
  // A rule inside an anchor is refused, and the failure takes the enclosing block with it.
  EXPECT_EQ(nullptr, laid_out(200));
  EXPECT_EQ(RNM_ERR_INIT, rnm_glob->err.rnm_errno);
}

TEST_F(AnchorTest, FullWidthStandsAlone) {
  // 0x4064 is a width of 100 %: 0x4000 marks a percentage and 0x64 is 100.
  open_anchor(0x4064);
  b_.text("link");
  close_anchor();
  auto block = laid_out(200);
  ASSERT_NE(nullptr, block) << rnm_glob->err.rnm_errno;
  ::min_max_width mmw;
  ASSERT_EQ(0, block->items[0]->min_max_width(mmw));
  EXPECT_EQ(1, mmw.br_after);
}

TEST_F(AnchorTest, MadeWithoutAddress) {
  auto posr = CPositioner::ctor();
  CTxtFormat format;
  format.width = format.height = 0xFFFF;
  auto anchor = CAnchor::ctor2(posr.get(), format, nullptr, "label");
  ASSERT_NE(nullptr, anchor) << rnm_glob->err.rnm_errno;
  // Without an address the anchor is still made, and its uri stays unspecified instead of becoming
  // an empty string.
  EXPECT_EQ(VALREF_UNSPECIFIED, anchor->focus_info.focusElements.anchor.uri.type);
  auto with = CAnchor::ctor2(posr.get(), format, "http://h/x", "label");
  ASSERT_NE(nullptr, with);
  EXPECT_EQ(VALREF_STRING, with->focus_info.focusElements.anchor.uri.type);
  EXPECT_EQ("http://h/x", with->focus_info.focusElements.anchor.uri.text);
}

}  // namespace
