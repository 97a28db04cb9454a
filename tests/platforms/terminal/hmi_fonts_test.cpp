/*
 * Checks how a font is chosen, loaded, kept and measured, and how its file is validated. The
 * selection tests start a display, put generated or hand-made files into the font storage and then
 * select by family, size and style; the name those three map to decides which file is read. Loads
 * are counted to show when a selection was served from memory. The parser tests work on bytes
 * alone and need no display.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platforms/terminal/hmiopt/font_file.h"
#include "platforms/terminal/hmiopt/hmi_fonts.h"
#include "platforms/terminal/hmiopt/hmi_text.h"
#include "tests/platforms/terminal/hmi_fixture.h"
#include "utils/common/pw_error_codes.h"

namespace {

using FontSelect = HmiWrapperTest;

// A family, size or style outside the table gives helvR10 whatever the other two are, as the last
// three cases show.
TEST(FontName, TableAndFallbacks) {
  struct Case {
    cvfont_attr attr;
    const char* name;
  };
  const Case cases[] = {
      {{FONT_HELVETICA, FONT_SMALL, FONT_BOLD}, "helvR10"},  // no bold at the small size
      {{FONT_HELVETICA, FONT_SMALL, FONT_REGULAR}, "helvR08"},
      {{FONT_TIMES, FONT_MEDIUM, FONT_ITALIC}, "timI10"},
      {{FONT_COURIER, FONT_XLARGE, FONT_BOLD_ITALIC}, "courBO18"},
      {{FONT_TIMES, FONT_LARGE, FONT_BOLD}, "timB14"},
      {{3, FONT_MEDIUM, FONT_REGULAR}, "helvR10"},
      {{FONT_COURIER, 4, FONT_REGULAR}, "helvR10"},
      {{FONT_COURIER, FONT_MEDIUM, -1}, "helvR10"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(c.name, font_name(c.attr)) << c.attr.family << c.attr.size << c.attr.style;
}

TEST_F(FontSelect, FiveSlotsLeastRecentlyUsedReplaced) {
  start(5100, false);
  install_fonts();
  // The count runs on across tests, so only differences from this value are compared.
  const int loads = zuk::terminal::font_loads();
  // Each row is family, size, style; all six differ, one more than there are slots.
  const int sizes[6][3] = {{0, 1, 0}, {0, 1, 1}, {1, 1, 0}, {1, 2, 1}, {2, 1, 0}, {2, 3, 3}};
  for (const auto& f : sizes) ASSERT_EQ(0, HmiTextFontSelect(f[0], f[1], f[2]));
  EXPECT_EQ(loads + 6, zuk::terminal::font_loads());
  // The sixth took the first's slot: the seventh selection loads it again.
  ASSERT_EQ(0, HmiTextFontSelect(0, 1, 0));
  EXPECT_EQ(loads + 7, zuk::terminal::font_loads());
  // A loaded font loads no file, and becomes the most recently used.
  ASSERT_EQ(0, HmiTextFontSelect(1, 1, 0));
  EXPECT_EQ(loads + 7, zuk::terminal::font_loads());
  ASSERT_EQ(0, HmiTextFontSelect(0, 2, 0));  // replaces the least recent: (1, 2, 1)
  // Still loaded because the hit above renewed it. If slots were replaced in order of loading, (1,
  // 1, 0) would have gone instead of (1, 2, 1), and this would be another load.
  ASSERT_EQ(0, HmiTextFontSelect(1, 1, 0));
  EXPECT_EQ(loads + 8, zuk::terminal::font_loads());
  ASSERT_EQ(0, HmiTextFontSelect(1, 2, 1));
  EXPECT_EQ(loads + 9, zuk::terminal::font_loads());
}

TEST_F(FontSelect, SelectedFontMeasuresText) {
  start(5100, false);
  install_fonts();
  ASSERT_EQ(0, HmiTextFontSelect(FONT_COURIER, FONT_MEDIUM, FONT_REGULAR));
  HmiTE te{};
  ASSERT_EQ(0, HmiTextExtent("abcd", 4, &te));
  // Courier is fixed-width: four equal cells.
  EXPECT_EQ(0, te.w % 4);
  EXPECT_GT(te.w, 0);
  // The width for a count of characters agrees with the measured text only because the cells are
  // equal.
  EXPECT_EQ(HmiTextGetTextWidth(4, 0), te.w);
  EXPECT_GT(te.h, 0);
}

TEST_F(FontSelect, TextWidthFromTheFontsCells) {
  start(5100, false);
  write_font("helvR10", make_font_file(0x41, 0x41, 1, 8, 6, 10, {{0x41, 6, 8, 0, 0, 6, 10, std::vector<std::uint8_t>(8, 0xFC)}}));
  ASSERT_EQ(0, HmiTextFontSelect(FONT_HELVETICA, FONT_MEDIUM, FONT_REGULAR));
  // Five cells of 6 dots with 1 dot of spacing between them: 5 * 6 + 4 * 1 = 34. The second
  // argument set to 1 doubles the result, spacing included.
  EXPECT_EQ(34, HmiTextGetTextWidth(5, 0));
  EXPECT_EQ(68, HmiTextGetTextWidth(5, 1));
  EXPECT_EQ(10, HmiTextGetFontMaxHeight(0));
  EXPECT_EQ(20, HmiTextGetFontMaxHeight(1));
}

TEST_F(FontSelect, DamagedOrMissingFontFails) {
  start(5100, false);
  EXPECT_EQ(HMI_ERR_FAILED, HmiTextFontSelect(FONT_TIMES, FONT_MEDIUM, FONT_BOLD));  // no file
  std::vector<std::uint8_t> good = make_font_file(0x41, 0x42, 0, 8, 6, 10, {{0x41, 6, 2, 0, 0, 6, 10, {0xFC, 0x84}}});
  // The header still announces 2 glyph bytes but only 1 is left.
  std::vector<std::uint8_t> short_file(good.begin(), good.end() - 1);
  write_font("timB10", short_file);
  EXPECT_EQ(HMI_ERR_FAILED, HmiTextFontSelect(FONT_TIMES, FONT_MEDIUM, FONT_BOLD));
  write_font("timB10", good);
  // The earlier failures are not remembered: the same selection reads the file again and succeeds.
  EXPECT_EQ(0, HmiTextFontSelect(FONT_TIMES, FONT_MEDIUM, FONT_BOLD));
}

TEST(FontFile, DamageIsRefusedWithinTheBytes) {
  namespace ff = zuk::font_file;
  const std::vector<std::uint8_t> good =
      make_font_file(0x41, 0x42, 0, 8, 6, 10, {{0x41, 6, 2, 0, 0, 6, 10, {0xFC, 0x84}}});
  // The undamaged file must parse, or the refusals below would prove nothing about the single byte
  // changed.
  ASSERT_TRUE(zuk::terminal::parse_font_file(good).ok());
  struct Case {
    const char* what;
    std::size_t at;
    std::uint8_t value;
  };
  const std::size_t rec = ff::kHeaderSize;
  // The good file has one glyph of 2 rows, 1 byte each, so its block is 2 bytes. An offset of 1
  // makes the rows end at 3, and a height of 3 needs 3 bytes. Values are little-endian, so 0x80 in
  // the width's second byte makes it negative.
  const Case cases[] = {
      {"magic", 0, 'X'},
      {"version", ff::header::version, 2},
      {"depth", ff::header::depth, 8},
      {"codes reversed", ff::header::min_char, 0x43},
      {"glyph block size", ff::header::glyph_bytes, 3},
      {"glyph beyond the block", rec + ff::chr::glyph_at, 1},
      {"row size", rec + ff::chr::bytes_per_row, 2},
      {"negative width", rec + ff::chr::glyph_width + 1, 0x80},
      {"rows beyond the block", rec + ff::chr::glyph_height, 3},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bad = good;
    bad[c.at] = c.value;
    const auto parsed = zuk::terminal::parse_font_file(bad);
    EXPECT_EQ(HMI_ERR_FAILED, parsed.error()) << c.what;
  }
  // Each shorter length is refused, from no bytes at all to one byte missing.
  for (std::size_t cut = 0; cut < good.size(); ++cut)
    EXPECT_FALSE(zuk::terminal::parse_font_file(std::span(good.data(), cut)).ok()) << cut;
  std::vector<std::uint8_t> longer = good;
  // A surplus byte is refused too: the length must match exactly.
  longer.push_back(0);
  EXPECT_FALSE(zuk::terminal::parse_font_file(longer).ok());
}

}  // namespace
