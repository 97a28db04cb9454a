#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platforms/simulator/simulation/api/hmi_op.h"
#include "platforms/simulator/simulation/matr_std.h"
#include "tests/platforms/simulator/simulation/printer_paper.h"

namespace {

using zuk_test::raster_line;
using zuk_test::RasterLine;

class PrinterText : public zuk_test::PrinterTest {};

void set_dot(RasterLine& line, int dot) {
  if (dot >= 0 && dot < zuk::sim::kPrinterDots) line[static_cast<std::size_t>(dot / 8)] |= static_cast<std::uint8_t>(0x80 >> (dot % 8));
}

// What a text line in the built-in font must give: the cells are drawn with
// their top on row 1 of a 16-row canvas (the baseline is the cell's last
// row), so the glyph's last row falls off; each canvas dot becomes
// width x height dots, then come the blank spacing lines.
std::vector<RasterLine> built_in_text(std::string_view text, PrinterInfo info) {
  std::vector<RasterLine> out;
  const std::size_t rows = text.empty() ? 0 : zuk::sim::kMatrStdRows;  // an empty text measures 0 x 0
  for (std::size_t row = 0; row < rows; ++row) {
    RasterLine line{};
    for (std::size_t i = 0; row > 0 && i < text.size() && i * 8 < 384; ++i) {
      const std::uint8_t bits = zuk::sim::matr_std_glyphs[static_cast<unsigned char>(text[i]) - 0x10][row - 1];
      for (int b = 0; b < 8; ++b)
        if ((bits & (0x80 >> b)) != 0)
          for (int k = 0; k < info.widthRatio; ++k) set_dot(line, (static_cast<int>(i) * 8 + b) * info.widthRatio + k);
    }
    out.insert(out.end(), static_cast<std::size_t>(info.heightRatio), line);
  }
  out.insert(out.end(), static_cast<std::size_t>(info.interLinearSpacing), raster_line());
  return out;
}

constexpr PrinterInfo kBuiltInPrinting{2, 2, 2};

TEST_F(PrinterText, BuiltInFontPrintsDoubledWithTwoBlankLines) {
  const std::uint32_t h = open();
  const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWX" "YZ0123";
  const struct {
    std::string text;
    std::string shown;  // the characters whose dots reach the paper
    std::size_t lines;
  } cases[] = {
      {"AB", "AB", 34},
      {"Total: 12,50 \xE9", "Total: 12,50 \xE9", 34},
      {thirty, thirty.substr(0, 24), 34},
      {std::string(400, 'g'), std::string(24, 'g'), 34},
      {"", "", 2},
  };
  for (const auto& c : cases) {
    paper.lines.clear();
    ASSERT_EQ(prnPrint(h, c.text.c_str()), 0) << c.text;
    EXPECT_EQ(paper.lines.size(), c.lines) << c.text;
    EXPECT_TRUE(paper.lines == built_in_text(c.shown, kBuiltInPrinting)) << c.text;
  }
  // The text is really there: "AB" inks its lines.
  paper.lines.clear();
  ASSERT_EQ(prnPrintWait(h, "AB"), 0);
  EXPECT_NE(paper.lines[10], raster_line());
  EXPECT_EQ(paper.lines, built_in_text("AB", kBuiltInPrinting));
}

TEST_F(PrinterText, Failures) {
  EXPECT_EQ(prnPrint(0, "A"), ERR_INVALID_HANDLE);
  EXPECT_EQ(prnPrint(7, "A"), ERR_INVALID_HANDLE);
  const std::uint32_t h = open();
  EXPECT_EQ(prnPrint(h, nullptr), ERR_INVALID_PARAMETER);
  // Codes below 0x10 have no glyph in the built-in font; nothing prints.
  EXPECT_EQ(prnPrint(h, "A\nB"), OPTIC_INVALID_CHARACTER);
  EXPECT_TRUE(paper.lines.empty());

  FontInfo no_printing = zuk::sim::matr_std();
  no_printing.printerInfo = PrinterInfo{0, 0, 0};
  ASSERT_EQ(hmiOpDefineFont(6, &no_printing), 0);
  EXPECT_EQ(prnPrint(h, "A"), OPTIC_INVALID_FONT);
  zuk::sim::optic_fonts().opticFontTable[6] = nullptr;
  EXPECT_EQ(prnPrint(h, "A"), OPTIC_INVALID_FONT);
  EXPECT_TRUE(paper.lines.empty());
}

TEST_F(PrinterText, TheFontsPrinterRatiosAndSpacing) {
  const std::uint32_t h = open();
  const PrinterInfo ratios[] = {{0, 1, 1}, {5, 1, 3}, {1, 3, 1}};
  for (const PrinterInfo& info : ratios) {
    FontInfo font = zuk::sim::matr_std();
    font.printerInfo = info;
    ASSERT_EQ(hmiOpDefineFont(6, &font), 0);
    paper.lines.clear();
    ASSERT_EQ(prnPrint(h, "Hi!"), 0);
    EXPECT_EQ(paper.lines, built_in_text("Hi!", info)) << info.interLinearSpacing << info.widthRatio;
  }
}

// Cells 5 dots wide: the text's canvas is widened to whole bytes, so that
// each of its rows is one raster row.
TEST_F(PrinterText, NarrowCellsKeepTheirRows) {
  static constexpr CharMetrics kNarrow{5, 16, 0, 0, 5, 16};
  static const std::array<std::uint8_t, 16> kBar = [] {
    std::array<std::uint8_t, 16> rows;
    rows.fill(0xF8);
    return rows;
  }();
  static const std::array<std::uint8_t, 16> kPosts = [] {
    std::array<std::uint8_t, 16> rows;
    rows.fill(0x88);
    return rows;
  }();
  static const std::array<CharInfo, 2> kChars{{{&kNarrow, kBar.data(), 0, 1}, {&kNarrow, kPosts.data(), 0, 1}}};
  FontInfo font{Uncompressed_Char, 0, 1, static_cast<char>(TextDirRight), 0, 16, 5, 16, 'A', 'B', 0, nullptr,
                kChars.data(), "narrow", PrinterInfo{0, 1, 1}};
  ASSERT_EQ(hmiOpDefineFont(6, &font), 0);
  const std::uint32_t h = open();
  ASSERT_EQ(prnPrint(h, "AAB"), 0);
  ASSERT_EQ(paper.lines.size(), 16u);
  EXPECT_EQ(paper.lines[0], raster_line());
  // Dots 0-9 of the bars, then 10 and 14 of the posts.
  for (std::size_t row = 1; row < 16; ++row)
    EXPECT_EQ(paper.lines[row], raster_line({{0, 0xFF}, {1, 0xE2}})) << row;
}

TEST_F(PrinterText, DeferredChannelQueuesOnlyTheSpacing) {
  const std::uint32_t h = open("PRIMARY", 1);
  ASSERT_EQ(prnPrint(h, "A"), 0);
  EXPECT_EQ(paper.lines.size(), 32u);
  ASSERT_EQ(prnClose(h), 0);
  EXPECT_EQ(paper.lines, built_in_text("A", kBuiltInPrinting));
}

}  // namespace
