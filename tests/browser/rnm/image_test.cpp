// Pictures laid out on a line: sizes, crops, alignment in their box, the
// focus picture and the failures of their records.
#include <gtest/gtest.h>

#include "browser/rnm/CBlock.h"
#include "browser/rnm/CDrawWin.h"
#include "browser/rnm/CImage.h"
#include "browser/rnm/CPositioner.h"
#include "browser/rnm/rnm_errors.h"
#include "tests/browser/rnm/picture_fixture.h"

using namespace zuk::rnm;

namespace {

// Builds image records byte by byte, has the loader read them and checks the CImage that results.
// Pictures come from g_pictures by address, so a test decides which exist before or after the
// image is made. make() reads a record and gives the image a fresh line positioner; lay_out() then
// sets that line's width and positions the image on it. A layout returns a positive value on
// success and an error code otherwise, and a failed construction leaves its code in rnm_glob->err.
struct ImageRec {
  // Zero keeps the picture's own width, cut to the line: 100 stays 100 on a line of 200 and
  // becomes 80 on one of 80.
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t halign = 0;
  uint8_t valign = 0;
  uint16_t margin_left = 0;
  uint16_t padding_left = 0;
  uint8_t background = 255;
  const char* src = "http://h/a.bmp";
  // Empty means no focus picture, and select() then changes nothing.
  const char* focus = "";
};

class ImageTest : public PictureTest {
 protected:
  // The order of the fields is the record's format. Of the eight 16-bit frame values only the
  // fourth, the left margin, and the eighth, the left padding, can be set.
  static BodyRecords records(const ImageRec& r) {
    BodyRecords b;
    b.u8(SCR_TAG_IMAGE).u8(r.background);
    b.u16(0).u16(0).u16(0).u16(r.margin_left);
    b.u16(0).u16(0).u16(0).u16(r.padding_left);
    b.u16(r.width).u16(r.height).u8(r.halign).u8(r.valign);
    put_ref(b, r.src);
    put_ref(b, r.focus);
    return b;
  }
  // The image of `r` read by the loader; null with the error recorded.
  std::unique_ptr<CImage> make(const ImageRec& r, int8_t anch_flag = 0) {
    CLoader& loader = read(records(r));
    EXPECT_EQ(LDR_IMAGE, loader.get_next_obj_type());
    // Each call replaces the line, so lay_out() belongs to the image made last.
    posr_ = CPositioner::ctor();
    return CImage::ctor(posr_.get(), anch_flag);
  }
  // The line and the image get the same width; NoRoomOnTheLine calls position() itself to make
  // them differ.
  int lay_out(CImage& img, int16_t w) {
    posr_->reset(0, 0, w);
    return img.position(0, 0, w);
  }
  std::unique_ptr<CPositioner> posr_;
};

TEST_F(ImageTest, SizesCropsAndAlignment) {
  g_pictures["http://h/a.bmp"] = picture(100, 40);
  g_pictures["http://h/s.bmp"] = picture(30, 10);
  struct Case {
    const char* src;
    uint16_t width;
    uint8_t halign;
    int16_t line;
    int crop;
    int16_t img_w, lm, rm;
  };
  // 0x4032 is 0x4000 with 50 in the low bits, and the 60 expected on a line of 120 is 50 percent
  // of it. A plain 50 is a box in pixels: the picture of 30 leaves 20 over, split 10 and 10 when
  // centred, and put wholly on the left or right otherwise.
  const Case cases[] = {
      {"http://h/a.bmp", 0x4032, alignLeft, 120, 1, 60, 0, 0},
      {"http://h/s.bmp", 50, alignCenter, 120, 0, 30, 10, 10},
      {"http://h/s.bmp", 50, alignRight, 120, 0, 30, 20, 0},
      {"http://h/s.bmp", 50, alignLeft, 120, 0, 30, 0, 20},
      {"http://h/a.bmp", 0, alignLeft, 80, 1, 80, 0, 0},
  };
  for (const Case& c : cases) {
    ImageRec r;
    r.src = c.src;
    r.width = c.width;
    r.halign = c.halign;
    auto img = make(r);
    ASSERT_NE(nullptr, img) << rnm_glob->err.rnm_errno;
    ASSERT_LT(0, lay_out(*img, c.line)) << c.width;
    EXPECT_EQ(c.crop, img->crop) << c.width;
    EXPECT_EQ(c.img_w, img->img_w) << c.width;
    EXPECT_EQ(c.img_w, img->canvas.w) << c.width;
    EXPECT_EQ(c.lm, img->lm) << c.width;
    EXPECT_EQ(c.rm, img->rm) << c.width;
    EXPECT_EQ(c.img_w + c.lm + c.rm, img->width) << c.width;
  }
}

// Each layout must start from the whole picture, not from the last result: after 60 of 100 columns
// were shown, a line of 200 brings back all 100 and clears the crop flag.
TEST_F(ImageTest, ACropDoesNotOutliveAWiderLine) {
  g_pictures["http://h/a.bmp"] = picture(100, 40);
  auto img = make(ImageRec{});
  ASSERT_NE(nullptr, img);
  ASSERT_LT(0, lay_out(*img, 60));
  EXPECT_EQ(60, img->img_w);
  EXPECT_EQ(1, img->crop);
  ASSERT_LT(0, lay_out(*img, 200));
  EXPECT_EQ(100, img->img_w);
  EXPECT_EQ(100, img->canvas.w);
  EXPECT_EQ(0, img->crop);
}

// Margin 5, padding 5 and picture 30 need 40, but the line has 38. The missing 2 come off the left
// padding, so lm is 5 + 3 = 8 and the inner box starts at 5 with 3 + 30 = 33.
TEST_F(ImageTest, NarrowLineCutsTheLeftFrameLast) {
  g_pictures["http://h/s.bmp"] = picture(30, 10);
  ImageRec r;
  r.src = "http://h/s.bmp";
  r.margin_left = 5;
  r.padding_left = 5;
  auto img = make(r);
  ASSERT_NE(nullptr, img);
  ASSERT_LT(0, lay_out(*img, 38));
  EXPECT_EQ(8, img->lm);
  EXPECT_EQ(0, img->rm);
  EXPECT_EQ(5, img->inner.x);
  EXPECT_EQ(33, img->inner.width);
}

TEST_F(ImageTest, TouchesOnlyInsideAnAnchorAndItsPadding) {
  g_pictures["http://h/s.bmp"] = picture(30, 10);
  ImageRec r;
  r.src = "http://h/s.bmp";
  r.margin_left = 5;
  r.padding_left = 5;
  auto win = CDrawWin::ctor(0, 0, 240, 240, 1);
  ASSERT_NE(nullptr, win);
  for (int8_t anch : {int8_t{0}, int8_t{1}}) {
    auto img = make(r, anch);
    ASSERT_NE(nullptr, img);
    ASSERT_LT(0, lay_out(*img, 200));
    struct Case {
      int16_t x;
      bool hit;
    };
    // The margin covers 0 to 4, the padding 5 to 9 and the picture 10 to 39, so 5 and 39 are the
    // outermost hits. A miss is no error: set_focus() still returns 0 and leaves the element null.
    const Case cases[] = {{4, false}, {5, true}, {39, true}, {40, false}};
    for (const Case& c : cases) {
      focus_param p;
      p.type = FOCUS_BY_COORD;
      p.param.coord = {c.x, 2};
      rnm_focus_element* got = nullptr;
      ASSERT_EQ(0, img->set_focus(p, *win, &got));
      EXPECT_EQ(c.hit && anch != 0, got != nullptr) << c.x << " anchor " << int{anch};
    }
  }
}

TEST_F(ImageTest, RecordFailures) {
  g_pictures["http://h/a.bmp"] = picture(100, 40);
  // One row taller than a.bmp, which is enough to refuse it as a focus picture.
  g_pictures["http://h/tall.bmp"] = picture(100, 41);
  g_pictures["http://h/same.bmp"] = picture(100, 40, 3);
  struct Case {
    const char* src;
    const char* focus;
    uint8_t halign, valign;
    int err;
  };
  const Case cases[] = {
      {"", "", 0, 0, RNM_ERR_IMAGE_VAR_EMPTY},
      {nullptr, "", 0, 0, RNM_ERR_IMAGE_VAR_EMPTY},
      {"var:no.such", "", 0, 0, RNM_ERR_VARLIB},
      {"http://h/a.bmp", "var:no.such", 0, 0, RNM_ERR_VARLIB},
      {"http://h/a.bmp", "http://h/tall.bmp", 0, 0, RNM_ERR_FOCUS_IMAGE},
      {"http://h/a.bmp", "", 3, 0, RNM_ERR_INIT},
      {"http://h/a.bmp", "", 0, 4, RNM_ERR_INIT},
      {"tmlvar://pic", "", 0, 0, RNM_ERR_VARLIB},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so that a code left by the row before cannot pass for this one's.
    rnm_glob->err.rnm_errno = 0;
    ImageRec r;
    r.src = c.src;
    r.focus = c.focus;
    r.halign = c.halign;
    r.valign = c.valign;
    EXPECT_EQ(nullptr, make(r)) << (c.src ? c.src : "null");
    EXPECT_EQ(c.err, rnm_glob->err.rnm_errno) << (c.src ? c.src : "null");
  }
  EXPECT_STREQ("http://h/a.bmp", rnm_glob->err.resource_uri);
}

TEST_F(ImageTest, NoRoomOnTheLine) {
  g_pictures["http://h/a.bmp"] = picture(100, 40);
  auto img = make(ImageRec{});
  ASSERT_NE(nullptr, img);
  // The 120 offered would hold the picture of 100, but the line itself has only 50.
  posr_->reset(0, 0, 50);
  EXPECT_EQ(RNM_ERR_LINE_WIDTH, img->position(0, 0, 120));
}

TEST_F(ImageTest, PendingUntilFinished) {
  // The picture is not there yet: construction still succeeds, and the image waits in
  // rnm_glob->images without a canvas until final_ctor().
  auto img = make(ImageRec{});
  ASSERT_NE(nullptr, img);
  ASSERT_EQ(1u, rnm_glob->images.size());
  EXPECT_FALSE(img->has_canvas());
  g_pictures["http://h/a.bmp"] = picture(100, 40);
  ASSERT_EQ(0, img->final_ctor(0));
  EXPECT_TRUE(rnm_glob->images.empty());
  EXPECT_EQ(100, img->img_w);
  auto other = make(ImageRec{});
  img.reset();
  other.reset();
  EXPECT_TRUE(rnm_glob->images.empty());
}

TEST_F(ImageTest, FocusPictureAndWidths) {
  // The third argument fills the bitmap, so the first canvas byte tells which picture is shown.
  g_pictures["http://h/a.bmp"] = picture(20, 4, 1);
  g_pictures["http://h/f.bmp"] = picture(20, 4, 2);
  ImageRec r;
  r.focus = "http://h/f.bmp";
  auto img = make(r);
  ASSERT_NE(nullptr, img);
  EXPECT_EQ(1, img->canvas.bm[0]);
  ASSERT_EQ(0, img->select());
  EXPECT_EQ(2, img->canvas.bm[0]);
  // A second select() switches back to the normal picture.
  ASSERT_EQ(0, img->select());
  EXPECT_EQ(1, img->canvas.bm[0]);
  auto plain = make(ImageRec{});
  ASSERT_NE(nullptr, plain);
  ASSERT_EQ(0, plain->select());
  EXPECT_EQ(0, plain->selected);
  ::min_max_width mmw;
  ASSERT_EQ(0, img->min_max_width(mmw));
  EXPECT_EQ(10, mmw.min_width);
  EXPECT_EQ(20, mmw.max_width);
}

}  // namespace
