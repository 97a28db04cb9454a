/*
 * Draws lines, points, rectangles and text with the hmiOp functions and reads the result back from
 * canvas memory, pixel by pixel. Canvases hold either one bit or one byte a pixel, and the helpers
 * at the top hide that difference from the tests. Expected pixels come from written-out sets, from
 * an independent line routine, or from the same drawing on a wider canvas. Fonts live in a table
 * shared by the whole process, so the text fixtures reset it before and after each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platforms/simulator/simulation/api/hmi_op.h"
#include "platforms/simulator/simulation/optic_fonts.h"

namespace {

// Bytes a row: 1-bit rows are padded to whole bytes.
int row_bytes(const Canvas& c) { return (c.w * c.depth + 7) / 8; }

// In a 1-bit row the leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts by 7 - 2 =
// 5. Neither coordinate is checked against the canvas size, so a caller can read the padding bits
// past w but must stay inside the memory.
int pixel_of(const Canvas& c, int x, int y) {
  const std::uint8_t* row = c.bm + y * row_bytes(c);
  if (c.depth == 8) return row[x];
  return (row[x / 8] >> (7 - x % 8)) & 1;
}

// A canvas over a vector with a guard zone behind it, so that a write past
// the canvas shows.
struct TestCanvas {
  // Reserves a byte for each pixel plus 64, whatever the depth. A 16 x 16 canvas of one bit a
  // pixel uses only 32 of its 320 bytes, which leaves 288 as guard. The canvas draws straight into
  // this vector, so the vector must not be resized afterwards.
  TestCanvas(Dimen w, Dimen h, Color palette) : memory(static_cast<std::size_t>(w * h) + 64, 0) {
    EXPECT_EQ(hmiOpDefineCanvas(&canvas, w, h, palette, memory.data()), 0);
  }
  int pixel(int x, int y) const { return pixel_of(canvas, x, y); }
  // Collects the pixels with a non-zero value, so one painted in colour 0 looks the same as one
  // never touched. Padding bits are left out because x stops at w.
  std::set<std::pair<int, int>> inked() const {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < canvas.h; ++y)
      for (int x = 0; x < canvas.w; ++x)
        if (pixel(x, y) != 0) out.insert({x, y});
    return out;
  }
  std::size_t bytes() const { return static_cast<std::size_t>(canvas.h) * static_cast<std::size_t>(row_bytes(canvas)); }
  // Begins at the first byte after the rows the canvas really uses at its depth. Padding bits
  // inside a row belong to the canvas here, so setting them does not count as a write outside.
  bool guard_clean() const {
    for (std::size_t i = bytes(); i < memory.size(); ++i)
      if (memory[i] != 0) return false;
    return true;
  }
  std::vector<std::uint8_t> memory;
  Canvas canvas{};
};

// Everything but the foreground stays zero, including the background and the font id; tests set
// further fields where a drawing needs them.
GC ink(Color fg) {
  GC gc{};
  gc.foreground = fg;
  return gc;
}

struct CanvasCase {
  const char* name;
  Color palette;
  Color fg;
};

class CanvasLines : public ::testing::TestWithParam<CanvasCase> {};

TEST_P(CanvasLines, ExampleLinesArePixelExact) {
  TestCanvas c(16, 16, GetParam().palette);
  GC gc = ink(GetParam().fg);
  // The part left of column 0 is cut off and both remaining ends are drawn, which gives the 11
  // pixels from x = 0 to x = 10.
  ASSERT_EQ(hmiOpDrawLine(&c.canvas, &gc, -10, 5, 10, 5), 0);
  std::set<std::pair<int, int>> want;
  for (int x = 0; x <= 10; ++x) want.insert({x, 5});
  EXPECT_EQ(c.inked(), want);

  TestCanvas d(16, 16, GetParam().palette);
  ASSERT_EQ(hmiOpDrawLine(&d.canvas, &gc, 0, 0, 7, 3), 0);
  EXPECT_EQ(d.inked(), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}}));
  // With one bit a pixel the set above already proves the value 1; only a deeper canvas can show
  // that the exact colour was stored.
  if (d.canvas.depth == 8) {
    EXPECT_EQ(d.pixel(7, 3), GetParam().fg);
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, CanvasLines,
                         ::testing::Values(CanvasCase{"one_bit", 2, 1}, CanvasCase{"eight_bit", 0, 200}),
                         [](const auto& param_info) { return param_info.param.name; });

// The reference: the clipped end points as the clipping rule gives them,
// then every pixel of Bresenham's line.
std::set<std::pair<int, int>> reference_line(int x1, int y1, int x2, int y2) {
  std::set<std::pair<int, int>> out;
  // Ordering the ends from left to right makes a line and its reverse give the same pixels, since
  // ties are then settled in one direction. After the swap only y can run either way, which sy
  // carries.
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1, dy = std::abs(y2 - y1), sy = y2 >= y1 ? 1 : -1;
  int x = x1, y = y1;
  // Steep lines step along y. An exact diagonal comes here too: d starts at dy and each step adds
  // 0, so x and y advance together. A single point has dx = dy = 0 and is inserted once.
  if (dx <= dy) {
    int d = 2 * dx - dy;
    for (int i = 0; i <= dy; ++i, y += sy) {
      out.insert({x, y});
      if (d > 0) ++x, d += 2 * (dx - dy); else d += 2 * dx;
    }
  } else {
    // A d of exactly 0 stays on the current row. From (0,0) to (2,1) d starts at 0, so (1,0) is
    // still on row 0; d is then 2, and the line moves on to (2,1).
    int d = 2 * dy - dx;
    for (int i = 0; i <= dx; ++i, ++x) {
      out.insert({x, y});
      if (d > 0) y += sy, d += 2 * (dy - dx); else d += 2 * dy;
    }
  }
  return out;
}

struct ClipCase {
  const char* name;
  int x1, y1, x2, y2;
  // Ends after clipping (x1 == -1: nothing drawn).
  int cx1, cy1, cx2, cy2;
};

class LineClipping : public ::testing::TestWithParam<ClipCase> {};

TEST_P(LineClipping, ClipsByTheEdgeCodesWithTruncatingDivision) {
  const ClipCase& k = GetParam();
  // The size fixes the edges that the cases are worked out for: columns 0 and 31, rows 0 and 15.
  TestCanvas c(32, 16, 2);
  GC gc = ink(1);
  ASSERT_EQ(hmiOpDrawLine(&c.canvas, &gc, static_cast<Coord>(k.x1), static_cast<Coord>(k.y1),
                          static_cast<Coord>(k.x2), static_cast<Coord>(k.y2)),
            0);
  // A clipped end on the canvas cannot have a negative x, so the sign alone is enough to mark the
  // lines that must leave no ink.
  const auto want = k.cx1 < 0 ? std::set<std::pair<int, int>>{} : reference_line(k.cx1, k.cy1, k.cx2, k.cy2);
  EXPECT_EQ(c.inked(), want);
  EXPECT_TRUE(c.guard_clean());
}

// In corner_miss one end is left of the canvas and the other above it, so no single edge rules the
// line out at once. At column 0 it has reached y = 5 - 10 = -5, still above row 0, so nothing may
// be drawn.
INSTANTIATE_TEST_SUITE_P(
    Edges, LineClipping,
    ::testing::Values(
        // left: y moves by (0 - -5) * 6 / 15 = 2 (truncated from 2.0)
        ClipCase{"left", -5, 2, 10, 8, 0, 4, 10, 8},
        // right: y = 3 + (31 - 40) * -2 / 20 = 3 + 0 (0.9 truncated)
        ClipCase{"right", 20, 5, 40, 3, 20, 5, 31, 3},
        // above: x = 4 + (0 - -3) * 7 / 10 = 4 + 2
        ClipCase{"above", 4, -3, 11, 7, 6, 0, 11, 7},
        // below: x = 2 + (15 - 20) * -9 / 20 ... swapped end first
        ClipCase{"below", 2, 20, 11, 0, 4, 15, 11, 0},
        // both ends outside: y = 3 + 8 * 6 / 48 = 4, then 9 + -9 * 6 / 48 = 9 - 1
        ClipCase{"left_and_right", -8, 3, 40, 9, 0, 4, 31, 8},
        ClipCase{"wholly_above", 0, -1, 31, -9, -1, 0, 0, 0},
        ClipCase{"corner_miss", -10, 5, 5, -10, -1, 0, 0, 0},
        ClipCase{"inside", 1, 1, 30, 14, 1, 1, 30, 14}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(LineClipping, RandomLinesNeverWriteOutsideAndInsideLinesMatchTheUnclipped) {
  // The fixed seed repeats the same sequence on each run with a given standard library, so a
  // failure can be reproduced.
  std::mt19937 rng(15);
  // The range reaches past all four edges of the 64 x 32 canvas, so ends fall on every side as
  // well as inside.
  std::uniform_int_distribution<int> coord(-60, 90);
  for (int round = 0; round < 2000; ++round) {
    const int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
    TestCanvas c(64, 32, round % 2 ? 2 : 0);
    GC gc = ink(1);
    ASSERT_EQ(hmiOpDrawLine(&c.canvas, &gc, static_cast<Coord>(x1), static_cast<Coord>(y1), static_cast<Coord>(x2),
                            static_cast<Coord>(y2)),
              0);
    ASSERT_TRUE(c.guard_clean()) << x1 << "," << y1 << " " << x2 << "," << y2;
    // The reference does no clipping, so pixels are compared only when both ends are on the
    // canvas. The other lines are checked for their return value and for an untouched guard zone.
    const bool inside = x1 >= 0 && x2 >= 0 && y1 >= 0 && y2 >= 0 && x1 < 64 && x2 < 64 && y1 < 32 && y2 < 32;
    if (inside) {
      ASSERT_EQ(c.inked(), reference_line(x1, y1, x2, y2)) << x1 << "," << y1 << " " << x2 << "," << y2;
    }
  }
}

TEST(LineClipping, ExtremeCoordinatesStayInside) {
  TestCanvas c(16, 16, 2);
  GC gc = ink(1);
  // The span from -32768 to 32767 is 65535, too big for 16 bits, and the product of two such spans
  // is too big for a signed 32-bit integer, so clipping has to calculate in something wider.
  EXPECT_EQ(hmiOpDrawLine(&c.canvas, &gc, -32768, -32768, 32767, 32767), 0);
  EXPECT_EQ(hmiOpDrawLine(&c.canvas, &gc, -32768, 32767, 32767, -32768), 0);
  EXPECT_TRUE(c.guard_clean());
  // The first line runs along x = y and must ink the origin. The second has x + y = -1 throughout
  // and misses the canvas, so it tests the guard zone only.
  EXPECT_EQ(c.pixel(0, 0), 1);
}

TEST(Canvas, CreateDefineAndTheirChecks) {
  Canvas* made = nullptr;
  // With palette 2 the odd heights 15 and 3 are refused, while 2, 8, 16 and 20 are accepted in
  // this and the other tests.
  EXPECT_EQ(hmiOpCreateCanvas(&made, 16, 15, 2), OPTIC_INVALID_HEIGHT);
  ASSERT_EQ(hmiOpCreateCanvas(&made, 16, 16, 2), 0);
  EXPECT_EQ(made->depth, 1);
  EXPECT_EQ(made->maxColor, 1);
  // A created canvas belongs to the caller, so each successful create is paired with a dispose
  // before the pointer is used again.
  EXPECT_EQ(hmiOpDisposeCanvas(made), 0);
  ASSERT_EQ(hmiOpCreateCanvas(&made, 16, 16, 3), 0);
  EXPECT_EQ(made->depth, 8);
  EXPECT_EQ(hmiOpDisposeCanvas(made), 0);
  ASSERT_EQ(hmiOpCreateCanvas(&made, 8, 2, 0), 0);
  EXPECT_EQ(made->maxColor, -1);
  EXPECT_EQ(made->depth, 8);
  EXPECT_EQ(hmiOpDisposeCanvas(made), 0);
  EXPECT_EQ(hmiOpDisposeCanvas(nullptr), 0);

  std::uint8_t buffer[32] = {};
  Canvas defined{};
  // Palette 3 gives one bit a pixel here but eight bits in hmiOpCreateCanvas above, so the depth
  // depends on the function as well as on the palette.
  EXPECT_EQ(hmiOpDefineCanvas(&defined, 16, 16, 3, buffer), 0);
  EXPECT_EQ(defined.depth, 1);
  EXPECT_EQ(hmiOpDefineCanvas(&defined, 16, 16, 4, buffer), 0);
  EXPECT_EQ(defined.depth, 8);
  EXPECT_EQ(hmiOpDefineCanvas(&defined, 16, 16, 2, nullptr), OPTIC_INVALID_PARAMETER);
  EXPECT_EQ(hmiOpDefineCanvas(&defined, 16, 3, 2, buffer), OPTIC_INVALID_HEIGHT);
}

TEST(Canvas, PointsColoursAndClear) {
  TestCanvas one(16, 2, 2);
  GC gc = ink(1);
  EXPECT_EQ(hmiOpDrawPoint(&one.canvas, &gc, 16, 0), 0);  // x = w: skipped
  EXPECT_EQ(one.inked().size(), 0u);
  // Palette 2 has a highest colour of 1. A foreground beyond it is reported as a bad colour, but a
  // background beyond it as a bad parameter, even for a point, which has no background to paint.
  gc.foreground = 2;
  EXPECT_EQ(hmiOpDrawPoint(&one.canvas, &gc, 0, 0), OPTIC_INVALID_COLOR);
  gc.foreground = 1;
  gc.background = 2;
  EXPECT_EQ(hmiOpDrawPoint(&one.canvas, &gc, 0, 0), OPTIC_INVALID_PARAMETER);
  gc.background = 1;
  ASSERT_EQ(hmiOpClearCanvas(&one.canvas, &gc), 0);
  EXPECT_EQ(one.memory[0], 0xFF);
  // Two rows of 16 pixels at one bit each take 4 bytes, so this is the last byte of the canvas.
  EXPECT_EQ(one.memory[3], 0xFF);
  EXPECT_TRUE(one.guard_clean());

  // 8 bits: the clear fills with the background index itself.
  TestCanvas eight(4, 2, 0);
  gc.background = 7;
  ASSERT_EQ(hmiOpClearCanvas(&eight.canvas, &gc), 0);
  EXPECT_EQ(eight.pixel(3, 1), 7);
  gc.foreground = 255;  // maxColor -1 takes every colour
  EXPECT_EQ(hmiOpDrawPoint(&eight.canvas, &gc, 1, 1), 0);
  EXPECT_EQ(eight.pixel(1, 1), 255);
  EXPECT_EQ(hmiOpDrawLine(&eight.canvas, &gc, 0, 0, 3, 0), 0);
  EXPECT_EQ(eight.pixel(3, 0), 255);
  EXPECT_EQ(hmiOpDrawPoint(nullptr, &gc, 0, 0), OPTIC_INVALID_PARAMETER);
  EXPECT_EQ(hmiOpDrawLine(&eight.canvas, nullptr, 0, 0, 1, 1), OPTIC_INVALID_PARAMETER);
}

TEST(Canvas, RectanglesOutlinedAndFilled) {
  TestCanvas c(16, 8, 2);
  GC gc = ink(1);
  gc.rectType = RectTypeEmpty;
  // The size counts pixels: width 4 from x = 1 ends at column 4, and height 3 from y = 1 ends at
  // row 3. Only (2,2) and (3,2) stay blank inside.
  ASSERT_EQ(hmiOpDrawRect(&c.canvas, &gc, 1, 1, 4, 3), 0);
  EXPECT_EQ(c.inked(), (std::set<std::pair<int, int>>{
                           {1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}));
  TestCanvas f(16, 8, 2);
  gc.rectType = RectTypeFilled;
  // Unclipped it would reach column 18 and row 10; the canvas ends at column 15 and row 7, which
  // leaves a block of 2 x 2.
  ASSERT_EQ(hmiOpDrawRect(&f.canvas, &gc, 14, 6, 5, 5), 0);  // clipped
  EXPECT_EQ(f.inked(), (std::set<std::pair<int, int>>{{14, 6}, {15, 6}, {14, 7}, {15, 7}}));
  EXPECT_TRUE(f.guard_clean());
  gc.rectType = RectTypeHollow;
  TestCanvas h(16, 8, 2);
  // This type is accepted and returns 0, yet draws nothing.
  ASSERT_EQ(hmiOpDrawRect(&h.canvas, &gc, 0, 0, 4, 4), 0);
  EXPECT_TRUE(h.inked().empty());
}

// One drawing on a 1-bit canvas; each is drawn on a canvas 20 pixels wide
// and on one 24 wide, which must agree over the first 20 columns.
struct NarrowCase {
  const char* name;
  // A plain function pointer is enough because the lambdas below capture nothing. A drawing may
  // change the GC it is given, so each canvas gets its own.
  std::int16_t (*draw)(Canvas*, GC*);
  bool fills_padding;  // whole bytes are filled, the bits past w included
};

class NarrowMonoCanvas : public ::testing::TestWithParam<NarrowCase> {
 protected:
  void SetUp() override { zuk::sim::optic_fonts().reset(); }
  void TearDown() override { zuk::sim::optic_fonts().reset(); }
};

TEST_P(NarrowMonoCanvas, RowsArePaddedToWholeBytesLikeAWiderCanvasCropped) {
  struct Made {
    explicit Made(Dimen w) { EXPECT_EQ(hmiOpCreateCanvas(&canvas, w, 20, 2), 0); }
    ~Made() { hmiOpDisposeCanvas(canvas); }
    // The destructor disposes of the canvas even when an assertion leaves the test early; a copy
    // would dispose of the same canvas twice.
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;
    Canvas* canvas = nullptr;
  };
  // Widths 20 and 24 both need 3 bytes a row, since (20 + 7) / 8 is 3. The two memories therefore
  // have the same layout and differ only in whether the last four bits of a row are padding.
  Made narrow(20);
  Made wide(24);
  ASSERT_NE(narrow.canvas, nullptr);
  ASSERT_NE(wide.canvas, nullptr);
  GC a = ink(1);
  GC b = ink(1);
  ASSERT_EQ(GetParam().draw(narrow.canvas, &a), 0);
  ASSERT_EQ(GetParam().draw(wide.canvas, &b), 0);
  int inked = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      ASSERT_EQ(pixel_of(*narrow.canvas, x, y), pixel_of(*wide.canvas, x, y)) << x << "," << y;
      inked += pixel_of(*narrow.canvas, x, y);
    }
    // These columns are past w but still in the row's third byte, so the read stays inside the
    // canvas memory.
    for (int x = 20; x < 24; ++x)
      EXPECT_EQ(pixel_of(*narrow.canvas, x, y), GetParam().fills_padding ? 1 : 0) << x << "," << y;
  }
  // Two blank canvases would also agree, so some ink is required.
  EXPECT_GT(inked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, NarrowMonoCanvas,
    ::testing::Values(
        NarrowCase{"text", [](Canvas* c, GC* gc) { return hmiOpDrawText(c, gc, 3, 16, "AbZ", 3); }, false},
        NarrowCase{"text_in_image_mode",
                   [](Canvas* c, GC* gc) {
                     gc->textMode = TextModeImage;
                     return hmiOpDrawText(c, gc, 5, 18, "Wy", 2);
                   },
                   false},
        NarrowCase{"horizontal_line", [](Canvas* c, GC* gc) { return hmiOpDrawLine(c, gc, -4, 7, 30, 7); }, false},
        NarrowCase{"vertical_line", [](Canvas* c, GC* gc) { return hmiOpDrawLine(c, gc, 19, -2, 19, 25); }, false},
        NarrowCase{"diagonal_line", [](Canvas* c, GC* gc) { return hmiOpDrawLine(c, gc, 0, 0, 19, 19); }, false},
        NarrowCase{"filled_rect",
                   [](Canvas* c, GC* gc) {
                     gc->rectType = RectTypeFilled;
                     return hmiOpDrawRect(c, gc, 2, 3, 30, 5);
                   },
                   false},
        NarrowCase{"clear",
                   [](Canvas* c, GC* gc) {
                     // The background is otherwise 0, and clearing to 0 would leave no ink for the
                     // test to find.
                     gc->background = 1;
                     return hmiOpClearCanvas(c, gc);
                   },
                   true}),
    [](const auto& param_info) { return param_info.param.name; });

class CanvasText : public ::testing::Test {
 protected:
  // Tests below define fonts, and a permanent one refuses to be replaced, so without a reset slot
  // 9 would still be taken when the tests are repeated in one process.
  void SetUp() override { zuk::sim::optic_fonts().reset(); }
  void TearDown() override { zuk::sim::optic_fonts().reset(); }
};

TEST_F(CanvasText, ExtentOfTheBuiltInFont) {
  GC gc{};
  TextExtent ext{};
  ASSERT_EQ(hmiOpTextExtent(&gc, "AB", 2, &ext), 0);
  // Two cells of 8 pixels; the height is that of one cell and does not depend on the text.
  EXPECT_EQ(ext.w, 16);
  EXPECT_EQ(ext.h, 16);
  EXPECT_EQ(ext.baseline, 16);
  EXPECT_EQ(ext.bearing.left, 0);
  EXPECT_EQ(ext.bearing.right, 0);
  EXPECT_EQ(ext.bearing.top, 0);
  EXPECT_EQ(ext.bearing.bottom, 0);
  // The length of 2 takes in the second character, 0x05, which lies below the font's first
  // character, 0x10.
  EXPECT_EQ(hmiOpTextExtent(&gc, "A\x05", 2, &ext), OPTIC_INVALID_CHARACTER);
  EXPECT_EQ(hmiOpTextExtent(&gc, "A", -1, &ext), OPTIC_INVALID_PARAMETER);
  gc.fontId = 7;
  EXPECT_EQ(hmiOpTextExtent(&gc, "A", 1, &ext), OPTIC_INVALID_FONT);
  gc.fontId = 0;
  gc.textDir = static_cast<TextDir>(9);
  EXPECT_EQ(hmiOpTextExtent(&gc, "A", 1, &ext), OPTIC_INVALID_TEXT_DIRECTION);
}

TEST_F(CanvasText, TextSitsOnItsBaselineAndImageModeClearsTheCell) {
  // Ink 9 and background 3 on a canvas of zeros keep glyph, cell and untouched pixels apart. A
  // cell 16 high on baseline 16 covers rows 1 to 16, so row 0 and rows 17 to 19 reveal any spill.
  TestCanvas c(16, 20, 0);
  GC gc = ink(9);
  gc.background = 3;
  // Normal mode: only ink, in rows 1 to 16 of the cell.
  ASSERT_EQ(hmiOpDrawText(&c.canvas, &gc, 0, 16, "AB", 2), 0);
  const auto inked = c.inked();
  ASSERT_FALSE(inked.empty());
  for (const auto& [x, y] : inked) {
    EXPECT_GE(y, 1);
    EXPECT_LE(y, 16);
    EXPECT_EQ(c.pixel(x, y), 9);
  }
  EXPECT_EQ(c.pixel(0, 16), 0);  // the glyphs' last row is empty

  // Image mode: the whole cell first takes the background.
  TestCanvas d(16, 20, 0);
  gc.textMode = TextModeImage;
  ASSERT_EQ(hmiOpDrawText(&d.canvas, &gc, 0, 16, "AB", 2), 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 16; ++x) {
      const int p = d.pixel(x, y);
      if (y < 1 || y > 16)
        EXPECT_EQ(p, 0) << x << "," << y;
      else
        EXPECT_TRUE(p == 3 || p == 9) << x << "," << y;
    }
  EXPECT_EQ(d.pixel(0, 16), 3);
}

TEST_F(CanvasText, GlyphsOfTheBuiltInFontArePixelExact) {
  // "A" from the generated table: rows 0-12 of the glyph, bit 7 leftmost.
  TestCanvas c(8, 16, 2);
  GC gc = ink(1);
  ASSERT_EQ(hmiOpDrawText(&c.canvas, &gc, 0, 15, "A", 1), 0);
  // Eight pixels at one bit make one byte a row, and baseline 15 puts the top of the cell on row
  // 0, so index n is row n of the glyph.
  const std::uint8_t* rows = c.memory.data();
  EXPECT_EQ(rows[0], 0x10);
  EXPECT_EQ(rows[8], 0x7C);
  EXPECT_EQ(rows[12], 0xC6);
  EXPECT_EQ(rows[15], 0x00);
}

TEST_F(CanvasText, UnderlineDirectionsAndFontSlots) {
  TestCanvas c(32, 20, 2);
  GC gc = ink(1);
  gc.textUnderline = 1;
  gc.underlineColor = 1;
  // A space has no ink of its own, so whatever appears is the underline: one cell wide, on the row
  // just below the baseline.
  ASSERT_EQ(hmiOpDrawText(&c.canvas, &gc, 0, 16, " ", 1), 0);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(c.pixel(x, 17), 1);
  EXPECT_EQ(c.pixel(8, 17), 0);

  // Leftward text starts one cell left of x.
  TestCanvas l(32, 20, 2);
  GC left = ink(1);
  // From x = 16 the two cells cover columns 8 to 15 and then 0 to 7. Image mode with background 1
  // fills them even for spaces, which makes their extent visible, and column 16 must stay blank.
  left.textDir = TextDirLeft;
  left.textMode = TextModeImage;
  left.background = 1;
  ASSERT_EQ(hmiOpDrawText(&l.canvas, &left, 16, 16, "  ", 2), 0);
  EXPECT_EQ(l.pixel(0, 1), 1);
  EXPECT_EQ(l.pixel(15, 16), 1);
  EXPECT_EQ(l.pixel(16, 1), 0);

  EXPECT_EQ(hmiOpDefineFont(32, const_cast<FontInfo*>(zuk::sim::optic_font(0))), OPTIC_INVALID_PARAMETER);
  // The test alters a copy, so the built-in font's own record keeps its type.
  FontInfo unicode = *zuk::sim::optic_font(0);
  unicode.type = Uncompressed_Unicode;
  EXPECT_EQ(hmiOpDefineFont(9, &unicode), OPTIC_INVALID_FONT);
  FontInfo permanent = *zuk::sim::optic_font(0);
  permanent.permanent = 1;
  ASSERT_EQ(hmiOpDefineFont(9, &permanent), 0);
  EXPECT_EQ(zuk::sim::optic_fonts().last_defined_font_index, 9);
  // Once a permanent font is in the slot, even defining the same font again is refused.
  EXPECT_EQ(hmiOpDefineFont(9, &permanent), OPTIC_INVALID_FONT);
  FontProp prop{};
  gc.fontId = 9;
  ASSERT_EQ(hmiOpGetFontProp(&gc, &prop), 0);
  EXPECT_EQ(prop.permanent, 1);
  EXPECT_EQ(prop.minChar, 0x10);
  CharProp ch{};
  // The copied font keeps its first character at 0x10, so 0x0F is the nearest code below the
  // range.
  EXPECT_EQ(hmiOpGetCharProp(&gc, 0x0F, &ch), OPTIC_INVALID_CHARACTER);
  ASSERT_EQ(hmiOpGetCharProp(&gc, 'x', &ch), 0);
  EXPECT_EQ(ch.cellWidth, 8);
  EXPECT_EQ(ch.baseline, 16);
}

TEST_F(CanvasText, BuiltInFontCarriesThePrinterScaling) {
  // Slot 6 already holds a font straight after the reset, before any call to hmiOpDefineFont.
  const FontInfo* font = zuk::sim::optic_font(6);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->printerInfo.interLinearSpacing, 2);
  EXPECT_EQ(font->printerInfo.widthRatio, 2);
  EXPECT_EQ(font->printerInfo.heightRatio, 2);
}

}  // namespace
