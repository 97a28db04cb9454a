/*
 * Checks drawing on canvases held in memory and, for the tests that start a display, drawing and
 * copying onto the screen. The tests mostly draw into a small canvas and compare the bitmap's
 * bytes, so they rely on the row layout: one bit a pixel in whole bytes with the leftmost pixel in
 * the highest bit, or one byte a pixel. Colours are read through the globals COLOR_BLACK and
 * COLOR_WHITE, which the offscreen fixture sets itself, as no display is started there. Its power
 * cycle afterwards keeps those values from reaching other tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "platforms/terminal/hmiopt/hmi_fonts.h"
#include "platforms/terminal/hmiopt/hmi_text.h"
#include "tests/platforms/terminal/hmi_fixture.h"
#include "utils/common/pw_error_codes.h"

namespace {

// A canvas freed at the end of the test.
struct Canv : HmiCanv {
  // EXPECT is used because the ASSERT macros return from the function, which a constructor does
  // not allow.
  Canv(int cw, int ch, int cdepth) {
    EXPECT_EQ(0, HmiCanvInit(this, static_cast<int16_t>(cw), static_cast<int16_t>(ch), static_cast<int16_t>(cdepth), 0));
  }
  ~Canv() { HmiCanvFree(this); }
  // A copy would hold the same bitmap pointer, and both destructors would free it.
  Canv(const Canv&) = delete;
  Canv& operator=(const Canv&) = delete;
  int row_bytes() const { return zuk::terminal::canvas_row_bytes(*this); }
  bool mono_bit(int x, int y) const { return (bm[y * row_bytes() + x / 8] >> (7 - x % 8)) & 1; }
  // Holds for 8-bit canvases only, where a row takes exactly w bytes.
  uint8_t byte8(int x, int y) const { return bm[y * w + x]; }
};

class OffscreenCanvas : public ::testing::Test {
 protected:
  void SetUp() override {
    COLOR_BLACK = 1;
    COLOR_WHITE = 0;
  }
  void TearDown() override { zuk_test::power_cycle(); }
};

TEST_F(OffscreenCanvas, FormatsAtCreation) {
  Canv mono(13, 3, 1);
  EXPECT_EQ(16, mono.w);
  EXPECT_EQ(2, mono.row_bytes());
  EXPECT_EQ(1, mono.maxColor);
  // Three rows of two bytes.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(0, mono.bm[i]);  // colour 255 is blank paper
  // Depth 34 asks for 24-bit colour with an alpha plane, one byte a pixel and opaque from the
  // start. Depth 33 gives the same colours without the plane.
  Canv alpha(4, 2, 34);
  EXPECT_EQ(24, alpha.depth);
  ASSERT_TRUE(alpha.acActivated);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(255, alpha.acb[i]);
  Canv other(4, 2, 33);
  EXPECT_EQ(24, other.depth);
  EXPECT_FALSE(other.acActivated);
  // Four pixels of three bytes.
  EXPECT_EQ(12, other.row_bytes());
  Canv colour(5, 2, 8);
  EXPECT_EQ(255, colour.maxColor);
  HmiCanvClear(&colour, 7);
  EXPECT_EQ(7, colour.byte8(4, 1));
}

// A one-bit canvas holds ink bits: only black sets them, whatever the
// display's palette numbers black and white.
TEST_F(OffscreenCanvas, MonoClearSetsInkOnlyForBlack) {
  struct Case {
    Color black, white, colour;
    uint8_t want;
  };
  // The second palette has black as 0, so colour 1 must stay blank there although it is not zero.
  const Case cases[] = {
      {1, 0, 1, 0xFF}, {1, 0, 0, 0x00}, {1, 0, 255, 0x00}, {1, 0, 15, 0x00},
      {0, 255, 0, 0xFF}, {0, 255, 255, 0x00}, {0, 255, 1, 0x00}, {0, 255, 15, 0x00},
  };
  for (const Case& k : cases) {
    COLOR_BLACK = k.black;
    COLOR_WHITE = k.white;
    Canv c(9, 2, 1);
    HmiCanvClear(&c, k.colour);
    // Nine columns round up to two bytes a row, which makes four bytes for the two rows.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(k.want, c.bm[i]) << int{k.black} << " " << int{k.colour};
  }
}

// The first canvas has no bitmap and takes the new format, its width rounded from 13 to 16. The
// second owns a bitmap and the last argument is 0, so the call returns 0 but the width stays 8.
TEST_F(OffscreenCanvas, SetOnlyWithoutBitmapOrWhenAsked) {
  HmiCanv c{};
  EXPECT_EQ(0, HmiCanvSet(&c, 13, 4, 1, 0, 1));
  EXPECT_EQ(16, c.w);
  EXPECT_TRUE(c.system);
  Canv owned(8, 2, 8);
  EXPECT_EQ(0, HmiCanvSet(&owned, 4, 4, 8, 0, 0));
  EXPECT_EQ(8, owned.w);
}

// A point outside is moved to the nearest edge and still drawn: (-5, 200) becomes (0, 49) and
// (300, -1) becomes (99, 0).
TEST_F(OffscreenCanvas, PointsClampedIntoTheCanvas) {
  Canv c(100, 50, 8);
  HmiCanvClear(&c, 0);
  EXPECT_EQ(0, HmiCanvPoint(&c, -5, 200, 9));
  EXPECT_EQ(9, c.byte8(0, 49));
  EXPECT_EQ(0, HmiCanvPoint(&c, 300, -1, 8));
  EXPECT_EQ(8, c.byte8(99, 0));
}

TEST_F(OffscreenCanvas, MonoRectangleMasks) {
  Canv c(24, 2, 1);
  HmiCanvClear(&c, 0);
  ASSERT_EQ(0, HmiCanvRect(&c, 3, 0, 10, 2, COLOR_BLACK, nullptr, 0));
  for (int r = 0; r < 2; ++r) {
    // Columns 3 to 12 are covered: the last five bits of the first byte and the first five of the
    // second.
    EXPECT_EQ(0x1F, c.bm[r * 3]);
    EXPECT_EQ(0xF8, c.bm[r * 3 + 1]);
    EXPECT_EQ(0x00, c.bm[r * 3 + 2]);
  }
  // White keeps the bits outside the masks; within one byte both masks meet.
  HmiCanvClear(&c, COLOR_BLACK);
  ASSERT_EQ(0, HmiCanvRect(&c, 3, 0, 10, 1, COLOR_WHITE, nullptr, 0));
  EXPECT_EQ(0xE0, c.bm[0]);
  EXPECT_EQ(0x07, c.bm[1]);
  ASSERT_EQ(0, HmiCanvRect(&c, 17, 1, 3, 1, COLOR_WHITE, nullptr, 0));
  // Columns 17 to 19 of row 1 lie in byte 1 * 3 + 2 = 5. The left and right masks together leave
  // 0x70, and clearing that from 0xFF gives 0x8F.
  EXPECT_EQ(0x8F, c.bm[5]);
}

// A position of -1 with a width of -1 means the whole row. Any other negative start shortens the
// area: from -3 a width of 5 leaves columns 0 and 1.
TEST_F(OffscreenCanvas, AreaConventions) {
  Canv c(10, 4, 8);
  HmiCanvClear(&c, 0);
  ASSERT_EQ(0, HmiCanvRect(&c, -1, 1, -1, 1, 5, nullptr, 0));  // full width
  for (int x = 0; x < 10; ++x) EXPECT_EQ(5, c.byte8(x, 1));
  ASSERT_EQ(0, HmiCanvRect(&c, -3, 2, 5, 1, 6, nullptr, 0));  // shortened by 3
  EXPECT_EQ(6, c.byte8(1, 2));
  EXPECT_EQ(0, c.byte8(2, 2));
  EXPECT_EQ(0, HmiCanvRect(&c, 10, 0, 5, 5, 7, nullptr, 0));  // starts beyond: nothing
  EXPECT_EQ(0, HmiCanvRect(&c, 8, 3, 9, 9, 7, nullptr, 0));   // clipped
  // Of the 9 x 9 area only columns 8 and 9 of row 3 lie inside.
  EXPECT_EQ(7, c.byte8(9, 3));
}

TEST_F(OffscreenCanvas, PatternedRectangle) {
  Canv c(8, 2, 8);
  HmiCanvClear(&c, 0);
  drawing_pattern p{3, 2, {0x05, 0x02}};  // row 0: X.X, row 1: .X.
  ASSERT_EQ(0, HmiCanvRect(&c, 0, 0, 8, 2, 4, &p, 0));
  // The pattern repeats every three columns and is cut at the canvas edge, so column 7 takes
  // pattern column 7 % 3 = 1. Gaps leave the background as it was.
  const std::string rows[2] = {"X.XX.XX.", ".X..X..X"};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(rows[y][x] == 'X' ? 4 : 0, c.byte8(x, y)) << x << "," << y;
}

// Draws one line from the top left corner of a cleared canvas and returns the chosen row as text,
// so that a test can look at each row of a thick line.
std::string hline(HmiCanv& c, int len, int thick, int style, int row) {
  HmiCanvClear(&c, 0);
  EXPECT_EQ(0, HmiCanvHLine(&c, 0, 0, static_cast<int16_t>(len), static_cast<int16_t>(thick), style, 1, 0));
  std::string out;
  for (int x = 0; x < c.w; ++x) out += c.bm[row * c.w + x] ? 'X' : '.';
  return out;
}

TEST_F(OffscreenCanvas, LineStyles) {
  Canv c(12, 12, 8);
  // Dashes are four pixels on and three off, and the length of 10 cuts the second dash to three.
  // Dots in the next case are as long as the line is thick, with gaps of the same size.
  EXPECT_EQ("XXXX...XXX..", hline(c, 10, 1, borderDashed, 0));
  EXPECT_EQ("XX..XX..XX..", hline(c, 12, 2, borderDotted, 1));
  EXPECT_EQ("XXXXXXXXXX..", hline(c, 10, 3, borderSolid, 2));
  EXPECT_EQ("............", hline(c, 10, 0, borderSolid, 0));
  EXPECT_EQ("............", hline(c, 10, 3, borderNone, 0));
  // Double lines: band / gap for thickness 3, 4 and 5.
  struct Case {
    int thick;
    std::string column;
  };
  // The two bands are equal and the gap takes the rest: 1, 1, 1 for thickness 3, then 1, 2, 1 for
  // 4 and 2, 1, 2 for 5.
  for (const Case& k : {Case{3, "X.X..."}, Case{4, "X..X.."}, Case{5, "XX.XX."}}) {
    hline(c, 4, k.thick, borderDouble, 0);
    std::string column;
    for (int y = 0; y < 6; ++y) column += c.byte8(0, y) ? 'X' : '.';
    EXPECT_EQ(k.column, column) << k.thick;
  }
}

TEST_F(OffscreenCanvas, VerticalLines) {
  Canv c(12, 40, 8);
  HmiCanvClear(&c, 0);
  // Thickness 9 from column 1 covers columns 1 to 9, and the dots change every nine rows, so
  // column 10 stays blank.
  ASSERT_EQ(0, HmiCanvVLine(&c, 1, 0, 40, 9, borderDotted, 1, 0));
  for (int y = 0; y < 40; ++y) {
    const bool on = (y / 9) % 2 == 0;
    EXPECT_EQ(on ? 1 : 0, c.byte8(1, y)) << y;
    EXPECT_EQ(on ? 1 : 0, c.byte8(9, y)) << y;
    EXPECT_EQ(0, c.byte8(10, y));
  }
  HmiCanvClear(&c, 0);
  ASSERT_EQ(0, HmiCanvVLine(&c, 0, 0, 5, 4, borderDouble, 1, 0));  // bands of 1, gap 2
  EXPECT_EQ(1, c.byte8(0, 4));
  EXPECT_EQ(0, c.byte8(1, 4));
  EXPECT_EQ(1, c.byte8(3, 4));
  HmiCanvClear(&c, 0);
  ASSERT_EQ(0, HmiCanvVLine(&c, 0, 0, 5, 1, 5, 1, 0));
  EXPECT_EQ(0, c.byte8(0, 0));
}

TEST_F(OffscreenCanvas, ReplaceAndInvert) {
  Canv c(4, 2, 8);
  HmiCanvClear(&c, 3);
  c.bm[1] = 4;
  // The area is the full width but one row high, so the 3 in row 1 remains, as does the 4 that
  // does not match.
  ASSERT_EQ(0, HmiCanvReplColor(&c, 3, 9, -1, -1, -1, 1));
  EXPECT_EQ(9, c.byte8(0, 0));
  EXPECT_EQ(4, c.byte8(1, 0));
  EXPECT_EQ(3, c.byte8(0, 1));
  // Inverting is refused on an 8-bit canvas, and its pixels stay as they were.
  EXPECT_EQ(-1, HmiCanvInvColor(&c, 0, 0, 4, 2));
  EXPECT_EQ(9, c.byte8(0, 0));
  Canv m(16, 1, 1);
  std::memset(m.bm, 0x0F, 2);  // a bit pattern, not a colour
  ASSERT_EQ(0, HmiCanvInvColor(&m, 2, 0, 4, 1));
  // Columns 2 to 5 are the mask 0x3C, and 0x0F with those bits flipped is 0x33.
  EXPECT_EQ(0x33, m.bm[0]);
  EXPECT_EQ(0x0F, m.bm[1]);
}

TEST_F(OffscreenCanvas, CropKeepsTheTopLeft) {
  Canv c(4, 3, 8);
  for (int i = 0; i < 12; ++i) c.bm[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(0, HmiCanvCropImg(&c, 2, 2));
  EXPECT_EQ(2, c.w);
  EXPECT_EQ(2, c.h);
  // The kept rows are moved together for the new width: pixels 4 and 5, once the start of the
  // second row, now follow 0 and 1 directly.
  EXPECT_EQ((std::vector<uint8_t>{0, 1, 4, 5}), std::vector<uint8_t>(c.bm, c.bm + 4));
}

TEST_F(OffscreenCanvas, CutWindowStopsAtTheSourceEdges) {
  Canv src(100, 40, 8);
  HmiCanvClear(&src, 7);
  Canv trg(20, 20, 8);
  HmiCanvClear(&trg, 1);
  // From (90, 30) the source has only 10 x 10 pixels left, so the rest of the 20 x 20 target keeps
  // its own colour.
  ASSERT_EQ(0, HmiMapCutCanv(&src, 90, 30, &trg));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) EXPECT_EQ(x < 10 && y < 10 ? 7 : 1, trg.byte8(x, y)) << x << "," << y;
}

TEST_F(OffscreenCanvas, MonoBlockCopyShiftsIntoTheTarget) {
  Canv src(16, 1, 1);
  src.bm[0] = 0xA5;
  src.bm[1] = 0x00;
  Canv trg(16, 1, 1);
  trg.bm[0] = 0xFF;
  trg.bm[1] = 0x00;
  ASSERT_EQ(0, block_map_canvas(&src, 0, 0, 8, 1, &trg, 3, 0));
  // 0xA5 >> 3 under the low five bits; its low three bits at the top of the
  // next byte; the rest kept.
  EXPECT_EQ(0xE0 | (0xA5 >> 3), trg.bm[0]);
  EXPECT_EQ((0xA5 << 5) & 0xE0, trg.bm[1]);
  // The source column counts in whole bytes: sx 3 reads from bit 0.
  trg.bm[0] = 0;
  trg.bm[1] = 0;
  ASSERT_EQ(0, block_map_canvas(&src, 3, 0, 8, 1, &trg, 0, 0));
  EXPECT_EQ(0xA5, trg.bm[0]);
}

TEST_F(OffscreenCanvas, CopiesBetweenCanvases) {
  Canv src(4, 2, 8);
  for (int i = 0; i < 8; ++i) src.bm[i] = static_cast<uint8_t>(10 + i);
  Canv trg(6, 3, 8);
  HmiCanvClear(&trg, 0);
  ASSERT_EQ(0, HmiMapCanv(&src, 1, 0, 3, 2, &trg, 2, 1, -1, 0));
  EXPECT_EQ(11, trg.byte8(2, 1));
  // The last source pixel copied is (3, 1), with value 10 + 7 = 17, and it lands at (2 + 2, 1 +
  // 1).
  EXPECT_EQ(17, trg.byte8(4, 2));
  EXPECT_EQ(0, trg.byte8(1, 1));
  // A transparent colour leaves those pixels.
  HmiCanvClear(&trg, 0);
  // 11 is the value of source pixel (1, 0), so the target keeps its 0 there.
  ASSERT_EQ(0, HmiMapCanv(&src, 0, 0, 4, 2, &trg, 0, 0, 11, 0));
  EXPECT_EQ(10, trg.byte8(0, 0));
  EXPECT_EQ(0, trg.byte8(1, 0));
  // 8-bit onto mono has no routine; mono onto 8-bit has.
  Canv mono(8, 2, 1);
  EXPECT_EQ(HMI_CANV_ERR_IMAGE, HmiMapCanv(&src, 0, 0, 4, 2, &mono, 0, 0, 3, 0));
  std::memset(mono.bm, 0x80, 2);  // a bit pattern, not a colour
  // A mono source has no colours of its own: set bits become the current black and clear bits the
  // current white.
  ASSERT_EQ(0, HmiMapCanv(&mono, 0, 0, 2, 1, &trg, 0, 0, -1, 0));
  EXPECT_EQ(COLOR_BLACK, trg.byte8(0, 0));
  EXPECT_EQ(COLOR_WHITE, trg.byte8(1, 0));
  EXPECT_EQ(HMI_CANV_ERR_IMAGE, block_map_canvas(&src, 0, 0, 1, 1, &mono, 0, 0));
}

using CanvasOnScreen = HmiWrapperTest;

TEST_F(CanvasOnScreen, DirectDrawingAndCopies) {
  start(5100, false);
  Canv c(16, 2, 1);
  HmiCanvClear(&c, 0);
  c.bm[0] = 0x81;
  // With no target canvas and the last argument 1 the copy goes to the screen. The set bits at
  // columns 0 and 7 appear at 8 and 15.
  ASSERT_EQ(0, HmiMapCanv(&c, 0, 0, 16, 2, nullptr, 8, 4, -1, 1));
  EXPECT_EQ(1, screen_pixel(8, 4));
  EXPECT_EQ(0, screen_pixel(9, 4));
  EXPECT_EQ(1, screen_pixel(15, 4));
  ASSERT_EQ(0, HmiCanvRect(&c, 0, 0, 3, 1, COLOR_BLACK, nullptr, 1));  // onto the screen
  EXPECT_EQ(1, screen_pixel(2, 0));
  // The rectangle went to the screen although a canvas was passed, so the canvas still holds its
  // two bits.
  EXPECT_EQ(0x81, c.bm[0]);
}

TEST_F(CanvasOnScreen, DoubleSizeText) {
  start(5100, false);
  // One glyph: X. / .X, a 2 x 2 cell with the baseline on its last row.
  write_font("helvR10", make_font_file(0x41, 0x41, 0, 2, 2, 2, {{0x41, 2, 2, 0, 0, 2, 2, {0x80, 0x40}}}));
  ASSERT_EQ(0, HmiTextFontSelect(FONT_HELVETICA, FONT_MEDIUM, FONT_REGULAR));
  ASSERT_EQ(0, HmiTextSetTextWriteMode(1));
  ASSERT_EQ(0, HmiTextSetForeground(COLOR_BLACK));
  HmiTE te{};
  ASSERT_EQ(0, HmiCanvTE("A", 1, &te, 1));
  EXPECT_EQ(4, te.w);
  EXPECT_EQ(4, te.h);
  EXPECT_EQ(4, te.baseline);
  // A length of 0 measures as no width, even though the string has a letter.
  ASSERT_EQ(0, HmiCanvTE("A", 0, &te, 1));
  EXPECT_EQ(0, te.w);

  Canv c(8, 8, 1);
  HmiCanvClear(&c, 0);
  // (3, 5) is made (2, 4) and drawn at (1, 2), then enlarged.
  ASSERT_EQ(0, HmiCanvText(&c, 3, 5, "A", 1, 1));
  // At (1, 2) the glyph's pixels are (1, 1) and (2, 2). Doubling turns them into 2 x 2 blocks at
  // (2, 2) and (4, 4), which are 0x30 in rows 2 and 3 and 0x0C in rows 4 and 5.
  const uint8_t expected[8] = {0x00, 0x00, 0x30, 0x30, 0x0C, 0x0C, 0x00, 0x00};
  for (int r = 0; r < 8; ++r) EXPECT_EQ(expected[r], c.bm[r]) << r;
  HmiCanvClear(&c, 0);
  ASSERT_EQ(0, HmiCanvText(&c, 1, 2, "A", 1, 0));
  EXPECT_EQ(0x40, c.bm[1]);
  EXPECT_EQ(0x20, c.bm[2]);
}

TEST_F(CanvasOnScreen, TextOnAMonoCanvasWhoseWidthIsNoMultipleOfEight) {
  start(5100, false);
  // One glyph: a 6 x 3 frame, the baseline on its last row.
  write_font("helvR10", make_font_file(0x41, 0x41, 0, 3, 6, 3, {{0x41, 6, 3, 0, 0, 6, 3, {0xFC, 0x84, 0xFC}}}));
  ASSERT_EQ(0, HmiTextFontSelect(FONT_HELVETICA, FONT_MEDIUM, FONT_REGULAR));
  ASSERT_EQ(0, HmiTextSetTextWriteMode(1));
  ASSERT_EQ(0, HmiTextSetForeground(COLOR_BLACK));

  // As the on-screen keyboard makes its key canvases: the key's own width
  // over a buffer of whole-byte rows.
  std::vector<uint8_t> rows(3 * 6, 0);
  // A plain HmiCanv and not a Canv, because the vector owns the pixels and HmiCanvFree must not
  // run on them. Filling the fields by hand also keeps the width at 20, which HmiCanvInit would
  // round to 24.
  HmiCanv narrow{};
  narrow.w = 20;
  narrow.h = 6;
  narrow.depth = 1;
  narrow.maxColor = 1;
  narrow.bm = rows.data();
  Canv wide(24, 6, 1);
  HmiCanvClear(&wide, 0);
  // Four glyphs of six columns from column 1 reach column 24, past the edge of both canvases, so
  // both calls have to clip.
  ASSERT_EQ(0, HmiCanvText(&narrow, 1, 4, "AAAA", 4, 0));
  ASSERT_EQ(0, HmiCanvText(&wide, 1, 4, "AAAA", 4, 0));
  for (int y = 0; y < 6; ++y)
    for (int b = 0; b < 3; ++b) {
      // The narrow canvas keeps the bits past its width clear.
      const uint8_t cropped = b == 2 ? static_cast<uint8_t>(wide.bm[y * 3 + b] & 0xF0) : wide.bm[y * 3 + b];
      EXPECT_EQ(cropped, rows[static_cast<std::size_t>(y * 3 + b)]) << y << "," << b;
    }
  // Row 3, the frames' sides: columns 1, 6, 7, 12, 13, 18 and 19.
  EXPECT_EQ(0x43, rows[9]);
  EXPECT_EQ(0x0C, rows[10]);
  EXPECT_EQ(0x30, rows[11]);
}

}  // namespace
