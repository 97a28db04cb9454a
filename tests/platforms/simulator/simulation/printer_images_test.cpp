/*
 * Checks how image and linefeed requests are validated, scaled, placed and queued, by comparing
 * the raster lines that reach the simulated paper. A line has 48 bytes, or 384 dots. The low two
 * bits of a request's flag choose left, centre or right; the codes 0, 8, 16 and 32 above them
 * enlarge by 1, 2, 4 and 8. On an immediate channel lines appear during the call, on a deferred
 * one only when it closes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/platforms/simulator/simulation/printer_paper.h"

namespace {

using zuk_test::raster_line;
using zuk_test::RasterLine;

class PrinterImages : public zuk_test::PrinterTest {};

struct ImageCheckCase {
  const char* what;
  std::uint32_t handle;
  std::uint32_t height;
  std::uint32_t width;
  std::uint32_t flag;
  std::int16_t rc;
};

TEST_F(PrinterImages, RequestsCheckedInOrder) {
  const std::uint32_t h = open();
  // The width limit applies after enlarging and is 384 bytes, eight times the paper: 48 * 8 and 96
  // * 4 just fit, 49 * 8 = 392 and 97 * 4 = 388 do not. Size codes cannot be combined, so 24, 40
  // and 56 are refused.
  const ImageCheckCase cases[] = {
      {"handle 3", 3, 1, 1, 0, ERR_INVALID_HANDLE},
      {"closed channel", 0, 1, 1, 0, ERR_INVALID_HANDLE},
      {"the handle before the size", 1, 0, 0, 3, ERR_INVALID_HANDLE},
      {"height 0", h, 0, 1, 0, PRN_ERR_BAD_REQUEST},
      {"width 0", h, 1, 0, 0, PRN_ERR_BAD_REQUEST},
      {"alignment 3", h, 1, 1, 3, PRN_ERR_BAD_REQUEST},
      {"size code 24", h, 1, 1, 24, PRN_ERR_BAD_REQUEST},
      {"size code 40", h, 1, 1, 40, PRN_ERR_BAD_REQUEST},
      {"size code 56", h, 1, 1, 56, PRN_ERR_BAD_REQUEST},
      {"49 x 8", h, 1, 49, 32, PRN_ERR_BAD_REQUEST},
      {"48 x 8", h, 1, 48, 32, 0},
      {"385 x 1", h, 1, 385, 0, PRN_ERR_BAD_REQUEST},
      {"97 x 4", h, 1, 97, 16, PRN_ERR_BAD_REQUEST},
      {"96 x 4", h, 1, 96, 16, 0},
  };
  // As long as the widest request in the table, so the image pointer is good for every case.
  const std::vector<std::uint8_t> wide(385, 0);
  for (const ImageCheckCase& c : cases) {
    paper.lines.clear();
    EXPECT_EQ(prnImagePrint(c.handle, wide.data(), c.height, c.width, 0, c.flag), c.rc) << c.what;
    EXPECT_EQ(prnImagePrintWait(c.handle, wide.data(), c.height, c.width, 0, c.flag), c.rc) << c.what;
    const std::size_t factor = c.flag == 32 ? 8 : c.flag == 16 ? 4 : 1;
    // Both calls print, so an accepted one-row image leaves twice its factor in lines. A refused
    // one must leave none.
    EXPECT_EQ(paper.lines.size(), c.rc == 0 ? 2 * factor : 0u) << c.what;
  }
  EXPECT_EQ(prnImagePrint(h, nullptr, 1, 1, 0, 0), ERR_INVALID_PARAMETER);
}

struct RenderCase {
  const char* what;
  std::vector<std::uint8_t> image;  // one row
  std::int32_t start;
  std::uint32_t flag;
  std::size_t lines;
  RasterLine line;  // every line alike
};

std::vector<std::uint8_t> bytes_of(std::size_t n, std::uint8_t value) { return std::vector<std::uint8_t>(n, value); }

TEST_F(PrinterImages, RowsBecomeRasterLines) {
  const std::uint32_t h = open();
  // Positions are in bytes after enlarging. Centred at factor 2, one byte becomes two: (48 - 2) /
  // 2 = 23, less a start of 2 * 2, gives 19. Right-aligned it is 48 - 2 - 1 * 2 = 44. At factor 8
  // a single dot fills a whole byte, so the images wider than the paper show 0xFF once in every
  // eight bytes.
  const RenderCase cases[] = {
      {"0x80 at factor 2", {0x80}, 0, 8, 2, raster_line({{0, 0xC0}})},
      {"left from byte 5", {0xFF}, 5, 0, 1, raster_line({{5, 0xFF}})},
      {"centre", {0xFF}, 0, 1, 1, raster_line({{23, 0xFF}})},
      {"centre less the start, both enlarged", {0x80}, 2, 1 | 8, 2, raster_line({{19, 0xC0}})},
      {"right", {0x01}, 0, 2, 1, raster_line({{47, 0x01}})},
      {"right less the start, both enlarged", {0x80}, 1, 2 | 8, 2, raster_line({{44, 0xC0}})},
      {"right past the left edge", {0xFF}, 100, 2, 1, raster_line()},
      {"left from before the edge", {0xAA, 0x55}, -1, 0, 1, raster_line({{0, 0x55}})},
      {"25 bytes at factor 2 keep 384 dots", bytes_of(25, 0xFF), 0, 8, 2, [] {
         RasterLine full;
         full.fill(0xFF);
         return full;
       }()},
      {"a start too far right is pulled back", bytes_of(48, 0xFF), 45, 0, 1,
       raster_line({{42, 0xFF}, {43, 0xFF}, {44, 0xFF}, {45, 0xFF}, {46, 0xFF}, {47, 0xFF}})},
      {"centred wider than the paper", bytes_of(48, 0x80), 0, 1 | 32, 8,
       raster_line({{0, 0xFF}, {8, 0xFF}, {16, 0xFF}, {24, 0xFF}, {32, 0xFF}, {40, 0xFF}})},
      {"right-aligned wider than the paper", bytes_of(48, 0x01), 0, 2 | 32, 8,
       raster_line({{7, 0xFF}, {15, 0xFF}, {23, 0xFF}, {31, 0xFF}, {39, 0xFF}, {47, 0xFF}})},
  };
  for (const RenderCase& c : cases) {
    paper.lines.clear();
    ASSERT_EQ(prnImagePrint(h, c.image.data(), 1, static_cast<std::uint32_t>(c.image.size()), c.start, c.flag), 0)
        << c.what;
    EXPECT_EQ(paper.lines, std::vector<RasterLine>(c.lines, c.line)) << c.what;
  }
}

TEST_F(PrinterImages, RowsTopToBottomEachRepeated) {
  const std::uint32_t h = open();
  const std::uint8_t image[] = {0xF0, 0x0F};
  ASSERT_EQ(prnImagePrint(h, image, 2, 1, 0, 16), 0);
  // At factor 4 the four set dots of 0xF0 grow to 16, two full bytes, and each row is printed four
  // times. The resize appends the second row's four lines to the first's.
  std::vector<RasterLine> want(4, raster_line({{0, 0xFF}, {1, 0xFF}}));
  want.resize(8, raster_line({{2, 0xFF}, {3, 0xFF}}));
  EXPECT_EQ(paper.lines, want);
}

// Every alignment, factor and a spread of starts over images up to the
// widest accepted: whatever the placement, only the paper is written.
TEST_F(PrinterImages, AnyPlacementStaysOnThePaper) {
  const std::uint32_t h = open();
  // 384 bytes cover the widest image at factor 1; larger factors use fewer.
  const std::vector<std::uint8_t> ink = bytes_of(384, 0xFF);
  // The extremes of the type are included because the start is scaled by the factor and combined
  // with the alignment, where a narrow calculation would overflow.
  const std::int32_t starts[] = {INT32_MIN, -1000, -49, -1, 0, 1, 24, 47, 48, 49, 1000, INT32_MAX};
  for (std::uint32_t align = 0; align < 3; ++align)
    for (std::uint32_t size : {0u, 8u, 16u, 32u})
      for (std::uint32_t width : {1u, 24u, 48u, 384u / (size == 0 ? 1 : size / 4)})
        for (const std::int32_t start : starts) {
          // Paper is emptied for each placement, so the line count below belongs to that one
          // request.
          paper.lines.clear();
          ASSERT_EQ(prnImagePrint(h, ink.data(), 1, width, start, align | size), 0);
          ASSERT_EQ(paper.lines.size(), size == 0 ? 1u : size / 4);
        }
}

struct FeedCase {
  const char* what;
  bool open;
  std::uint8_t count;
  std::int16_t rc;
  std::size_t lines;
};

TEST_F(PrinterImages, LinefeedsAreBlankLines) {
  // A count of 0 succeeds even on a closed channel: with nothing to feed, the handle is not looked
  // at. From 1 on, the channel must be open.
  const FeedCase cases[] = {
      {"none", true, 0, 0, 0},
      {"three", true, 3, 0, 3},
      {"255", true, 255, 0, 255},
      {"none on a closed channel", false, 0, 0, 0},
      {"three on a closed channel", false, 3, ERR_INVALID_HANDLE, 0},
  };
  for (const FeedCase& c : cases) {
    forget();
    etl.model = 8550;
    // 2 is the handle DEFAULT would get, so the closed cases use a valid number whose channel
    // isn't open.
    const std::uint32_t h = c.open ? open() : 2;
    paper.lines.clear();
    EXPECT_EQ(prnLinefeed(h, c.count), c.rc) << c.what;
    EXPECT_EQ(prnLinefeedWait(h, c.count), c.rc) << c.what;
    // Twice the lines, since the plain and the waiting call each feed once.
    EXPECT_EQ(paper.lines, std::vector<RasterLine>(2 * c.lines, raster_line())) << c.what;
  }
}

TEST_F(PrinterImages, DeferredChannelPrintsOnCloseInOrder) {
  const std::uint32_t h = open("THIRDLY", 1);
  std::uint8_t first[] = {0x80};
  const std::uint8_t second[] = {0x01};
  ASSERT_EQ(prnImagePrint(h, first, 1, 1, 0, 0), 0);
  first[0] = 0xFF;  // the request keeps its own copy
  // On a deferred channel even the waiting call only queues.
  ASSERT_EQ(prnImagePrintWait(h, second, 1, 1, 0, 8), 0);
  ASSERT_EQ(prnLinefeed(h, 1), 0);
  // Requests are checked when made, not when printed, so this one is refused at once and leaves
  // nothing in the queue.
  EXPECT_EQ(prnImagePrint(h, second, 1, 1, 0, 3), PRN_ERR_BAD_REQUEST);
  EXPECT_TRUE(paper.lines.empty());
  ASSERT_EQ(prnClose(h), 0);
  // The first image as it was when requested, then 0x01 doubled to 0x00, 0x03 on two lines, then
  // the blank feed.
  const std::vector<RasterLine> want{raster_line({{0, 0x80}}), raster_line({{1, 0x03}}), raster_line({{1, 0x03}}),
                                     raster_line()};
  EXPECT_EQ(paper.lines, want);
  EXPECT_TRUE(zuk::sim::printer_state().channels[h].req_lh.empty());
  EXPECT_EQ(prnClose(h), ERR_INVALID_HANDLE);
}

TEST_F(PrinterImages, ImmediateChannelPrintsAtOnce) {
  const std::uint32_t h = open("PRIMARY", 0);
  const std::uint8_t image[] = {0x80};
  ASSERT_EQ(prnImagePrint(h, image, 1, 1, 0, 0), 0);
  EXPECT_EQ(paper.lines.size(), 1u);
  ASSERT_EQ(prnClose(h), 0);
  // Closing an immediate channel prints nothing a second time.
  EXPECT_EQ(paper.lines.size(), 1u);
}

}  // namespace
