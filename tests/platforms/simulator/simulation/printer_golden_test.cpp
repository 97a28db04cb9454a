/*
 * Prints a sample receipt through the printer calls and compares the paper with a stored picture.
 * The calls put raster lines on the fixture's simulated paper, which are joined into a one-bit
 * picture and matched against the decoded PNG. A separate test checks the PNG code itself with a
 * round trip.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/platforms/simulator/simulation/mono_png.h"
#include "tests/platforms/simulator/simulation/printer_paper.h"

namespace {

class PrinterReceipt : public zuk_test::PrinterTest {};

// A missing file reads as an empty vector, which the decoder rejects, so the receipt test then
// fails and writes its actual picture as it does for a mismatch.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A 32 x 32 logo: a diamond ring around a filled square.
std::vector<std::uint8_t> logo() {
  std::vector<std::uint8_t> rows(32 * 4, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Coordinates are doubled to keep the centre, 15.5, a whole number. In row 15 the vertical
      // part is 1, so the ring covers x = 1 to 5 and its mirror image 26 to 30. The core spans 12
      // to 19 both ways.
      const int d = std::abs(2 * x - 31) + std::abs(2 * y - 31);
      const bool ring = d >= 22 && d <= 30;
      const bool core = std::abs(2 * x - 31) <= 7 && std::abs(2 * y - 31) <= 7;
      if (ring || core) rows[static_cast<std::size_t>(y * 4 + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  return rows;
}

zuk_test::MonoPicture picture_of(const std::vector<zuk_test::RasterLine>& lines) {
  // One raster line becomes one picture row, so kPrinterDots and the bytes in a line have to
  // agree.
  zuk_test::MonoPicture picture{zuk::sim::kPrinterDots, static_cast<std::uint32_t>(lines.size()), {}};
  for (const auto& line : lines) picture.rows.insert(picture.rows.end(), line.begin(), line.end());
  return picture;
}

// A receipt through the printer calls, compared dot for dot with the
// approved picture beside this test. A difference leaves the actual
// picture next to it (".actual.png") to look at.
TEST_F(PrinterReceipt, MatchesTheApprovedPicture) {
  const std::uint32_t h = open();
  const std::vector<std::uint8_t> mark = logo();
  const std::uint8_t tick[] = {0x01, 0x03, 0x06, 0x8C, 0xD8, 0x70, 0x20, 0x00};
  ASSERT_EQ(prnPrint(h, "ZUK SIMULATED TERMINAL"), 0);
  ASSERT_EQ(prnLinefeed(h, 6), 0);
  // The arguments are height in lines, then width in bytes: 32 lines of 4 bytes, which factor 2
  // turns into 64 lines of 8 bytes.
  ASSERT_EQ(prnImagePrint(h, mark.data(), 32, 4, 0, 1 | 8), 0);  // centred, factor 2
  ASSERT_EQ(prnLinefeed(h, 6), 0);
  ASSERT_EQ(prnPrint(h, "SALE        12.50 EUR"), 0);
  ASSERT_EQ(prnPrint(h, "This line is far too long for the paper"), 0);
  ASSERT_EQ(prnImagePrint(h, tick, 8, 1, 1, 2 | 16), 0);  // right, one byte in, factor 4
  ASSERT_EQ(prnLinefeed(h, 3), 0);
  ASSERT_EQ(prnPrint(h, "THANK YOU"), 0);
  ASSERT_EQ(prnLinefeed(h, 8), 0);

  const zuk_test::MonoPicture actual = picture_of(paper.lines);
  const std::filesystem::path approved = std::filesystem::path(ZUK_SIM_GOLDEN_DIR) / "printer_receipt.png";
  // Gives printer_receipt.actual.png in the same directory. The copy matters, as replace_extension
  // changes the path it is called on.
  const std::filesystem::path actual_path = std::filesystem::path(approved).replace_extension(".actual.png");
  const auto expected = zuk_test::decode_mono_png(read_file(approved));
  const bool same = expected.has_value() && *expected == actual;
  if (same) {
    // Clears away the picture of an earlier failure; removing a file that isn't there is no error.
    std::filesystem::remove(actual_path);
  } else {
    write_file(actual_path, zuk_test::encode_mono_png(actual));
  }
  EXPECT_TRUE(same) << "see " << actual_path;
}

TEST(MonoPng, WhatIsWrittenReadsBack) {
  // Twelve dots take two bytes a row. The low four bits of each second byte are padding and must
  // be zero here, because the decoder clears them and the comparison covers whole bytes.
  const zuk_test::MonoPicture picture{12, 3, {0x80, 0x10, 0xFF, 0xF0, 0x00, 0x30}};
  EXPECT_EQ(zuk_test::decode_mono_png(zuk_test::encode_mono_png(picture)), picture);
  // Three bytes are fewer than the signature's eight.
  EXPECT_FALSE(zuk_test::decode_mono_png(std::vector<std::uint8_t>{1, 2, 3}).has_value());
}

}  // namespace
