/*
 * Checks how colours and computed styles turn into record bytes. The writers take a flag that
 * keeps colours when true; when false, scr_color maps a colour other than white and transparent to
 * the black index. The monochrome tests set the global palette through a shared fixture and look
 * at written bytes, while the plain tests keep colours and check packing, unpacking and the copy
 * from a css_style. No image header is needed, as the pieces are not read back as a whole image.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "browser/tmlparse/scr_body.h"
#include "browser/tmlparse/scr_css_copy.h"
#include "browser/tmlparse/scr_table.h"
#include "tests/browser/tmlparse/scr_out_fixture.h"

namespace {

// Must differ from the palette indexes below and from the other bytes the records hold, because a
// test counts the bytes of this value in everything written.
constexpr uint8_t kRed = 220;  // the colour cube's pure red

// A monochrome display: black 1, white 0, transparent 15.
class ScrMonochrome : public ::testing::Test {
 protected:
  // Built anew for each test and undone by its destructor, so the global indexes do not leak into
  // other tests.
  ScopedPalette palette{1, 0, 15};
};

TEST_F(ScrMonochrome, EveryColourButWhiteAndTransparentIsWrittenBlack) {
  for (const auto& [colour, mono] : {std::pair{kRed, 1}, {0, 0}, {15, 15}, {1, 1}, {2, 1}, {255, 1}}) {
    EXPECT_EQ(mono, scr_color(colour, false)) << int{colour};
    EXPECT_EQ(colour, scr_color(colour, true)) << int{colour};
  }
}

TEST_F(ScrMonochrome, ARedTextIsWrittenBlackAndWhiteStays) {
  css_format_packed fmt;
  fmt.color = kRed;
  fmt.background = 0;  // white
  fmt.font_size = 1;
  fmt.bold = true;
  ScrOut out;
  ASSERT_EQ(0, write_text(&out.ps, fmt, "Hi", false));
  // 28 is font size 1 times 0x20 plus 08 for bold. Red 220 became 01, and background 0 stayed
  // because it is the white index.
  EXPECT_EQ(cat({{SCR_TAG_TEXT, 0x01, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, cstr("Hi")}), out.written());
}

// Every record with a colour field follows the rule: written with the red
// colour everywhere, a monochrome image holds no red byte, a colour one all.
TEST_F(ScrMonochrome, EveryColourFieldFollowsTheRule) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "colour" : "monochrome");
    ScrOut out(2048);
    scr_block_data data;
    data.background = kRed;
    css_format_packed fmt;
    fmt.color = fmt.background = kRed;
    // A look holds six colour fields, two in each of its formats and one in each of its borders:
    // hence the 6 noted beside the records that take it.
    scr_styled_pair look;
    look.format = look.format_focus = fmt;
    look.border.color = look.border_focus.color = kRed;
    const tml_valref src = str_ref("i.img"), href = str_ref("a.tml"), value = str_ref("v");
    // Reused for each returned offset and never patched, since these bytes are counted and not
    // read back.
    std::size_t at = 0;
    ASSERT_EQ(0, scr_reserve_block(&out.ps, &at));
    write_block_reserved(&out.ps, at, data, keep);                                   // 1
    ASSERT_EQ(0, scr_write_image(&out.ps, data, 0, 0, &src, &src, keep));            // 1
    ASSERT_EQ(0, write_text(&out.ps, fmt, "t", keep));                               // 2
    ASSERT_EQ(0, scr_write_anchor(&out.ps, data, &href, &at, keep));                 // 1
    ASSERT_EQ(0, scr_write_variable(&out.ps, fmt, "v", nullptr, keep));              // 2
    scr_input_src input;
    input.look = look;
    input.name = "v";
    ASSERT_EQ(0, scr_write_input(&out.ps, input, &at, keep));                       // 6
    ASSERT_EQ(0, scr_write_button(&out.ps, INP_SUBMIT, look, "Ok", keep));           // 6
    ASSERT_EQ(0, scr_write_list(&out.ps, 1, 0, look, "v", "", &value, keep));       // 6
    ASSERT_EQ(0, scr_write_pininput(&out.ps, look, keep));                           // 6
    ASSERT_EQ(0, scr_reserve_table(&out.ps, &at));
    scr_table_head table;
    table.border_color = kRed;
    write_table_reserved(&out.ps, at, table, keep);                                  // 1
    scr_table_cell cell;
    cell.background = kRed;
    ASSERT_EQ(0, scr_write_table_cell(&out.ps, cell, &at, keep));                   // 1
    const Bytes bytes = out.written();
    // The notes beside the writes add up: 7 for the first five, four times 6 for the records with
    // a look, and 2 for table and cell, which makes 33.
    EXPECT_EQ(keep ? 33 : 0, std::count(bytes.begin(), bytes.end(), kRed));
  }
}

TEST(ScrStyle, PackedPiecesReadBackAsWritten) {
  css_format_packed fmt;
  fmt.color = 3;
  fmt.background = 4;
  fmt.font_size = 3;
  fmt.italic = true;
  fmt.font_family = 2;
  fmt.valign = 3;
  fmt.align = 2;
  fmt.underline = true;
  fmt.indent = 10;
  fmt.width = 0x1234;
  fmt.height = 0xFFFF;
  uint8_t bytes[css_format_size];
  scr_format_write(bytes, fmt, true);
  // The third byte is size 3 * 0x20 + 0x10 for italic + family 2 = 0x72, the fourth valign 3 * 8 +
  // align 2 * 2 + 1 for underline = 0x1D. The width 0x1234 is stored low byte first.
  EXPECT_EQ((Bytes{3, 4, 0x72, 0x1D, 10, 0x34, 0x12, 0xFF, 0xFF}), Bytes(bytes, bytes + css_format_size));
  const css_format_packed back = scr_format_read(bytes);
  EXPECT_EQ(fmt.font_size, back.font_size);
  EXPECT_TRUE(back.italic);
  EXPECT_FALSE(back.bold);
  EXPECT_EQ(fmt.font_family, back.font_family);
  EXPECT_EQ(fmt.valign, back.valign);
  EXPECT_EQ(fmt.align, back.align);
  EXPECT_TRUE(back.underline);
  EXPECT_EQ(fmt.width, back.width);

  scr_block_data data;
  data.background = 7;
  // Values 1 to 8 all differ, so two swapped sides would show in the bytes.
  for (std::size_t i = 0; i < SCR_FRAME_COUNT; ++i) data.frame[i] = static_cast<uint16_t>(i + 1);
  data.width = 0x4032;  // 50 %
  uint8_t block[css_blockdata_size];
  scr_blockdata_write(block, data, true);
  EXPECT_EQ((Bytes{7, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 0x32, 0x40, 0xFF, 0xFF}),
            Bytes(block, block + css_blockdata_size));
  const scr_block_data back_data = scr_blockdata_read(block);
  EXPECT_TRUE(std::equal(std::begin(data.frame), std::end(data.frame), std::begin(back_data.frame)));
  EXPECT_EQ(data.width, back_data.width);
}

TEST(ScrStyle, AComputedStyleBecomesItsRecordPieces) {
  css_style style{};
  css_style_default(&style);
  style.style.font_weight = 1;
  style.style.font_style = 2;
  style.style.bgcolor = 7;
  style.margins[1] = 4;
  style.style.width = 0x4032;
  // Too large for the byte it ends up in: 300 has to be limited to 255, where plain narrowing
  // would give 44.
  style.border_infocus.width = 300;
  const scr_block_data data = css_copy_blockdata(style);
  EXPECT_EQ(7, data.background);
  EXPECT_EQ(4, data.frame[1]);
  // A margin the style leaves at its default comes out as 0xFFFF, not as 0.
  EXPECT_EQ(0xFFFF, data.frame[0]);
  EXPECT_EQ(0x4032, data.width);
  const scr_styled_pair look = css_copy_look(style);
  EXPECT_TRUE(look.format.bold);
  EXPECT_TRUE(look.format.italic);
  EXPECT_EQ(3, look.format.valign);  // baseline
  EXPECT_EQ(1, look.border.width);
  EXPECT_EQ(255, look.border_focus.width);
}

}  // namespace
