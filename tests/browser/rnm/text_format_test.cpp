// Text formats: the packed record, the colour rules of monochrome screens,
// inverting, and the metrics learned from the font.
#include <gtest/gtest.h>

#include "browser/rnm/CTxtFormat.h"
#include "browser/rnm/rnm_errors.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "tests/browser/rnm/layout_fixture.h"

using namespace zuk::rnm;

namespace {

using TextFormatTest = LayoutTest;

// Checks how CTxtFormat takes its values from a nine-byte record, and how the colour mode, the
// display's capabilities and the screen type change the outcome. The tests steer it through
// globals such as rnm_glob, terminal_info and the COLOR_ values, so these must be set before a
// format is built, loaded or applied. Colours are followed from load() through set_gc() into the
// shared graphic context.
TEST_F(TextFormatTest, PackedRecord) {
  CTxtFormat f;
  // Two-byte values come low byte first, so 0x34, 0x12 is read as 0x1234. One byte less than these
  // nine makes load() fail.
  const uint8_t rec[] = {3, 4, 0x2A, 0x1D, 25, 0x34, 0x12, 0xFF, 0xFF};
  ASSERT_EQ(9, f.load(rec));
  EXPECT_EQ(3, f.color.foregrnd);
  EXPECT_EQ(4, f.color.backgrnd);
  EXPECT_EQ(FONT_COURIER, f.font.family);
  EXPECT_EQ(FONT_BOLD, f.font.style);
  EXPECT_EQ(FONT_MEDIUM, f.font.size);
  EXPECT_EQ(1, f.underline);
  EXPECT_EQ(alignCenter, f.align);
  EXPECT_EQ(alignBaseline, f.valign);
  EXPECT_EQ(25, f.indent);
  EXPECT_EQ(0x1234, f.width);
  EXPECT_EQ(0xFFFF, f.height);
  EXPECT_EQ(RNM_ERR_LOADER, f.load(std::span<const uint8_t>(rec, 8)));
}

TEST_F(TextFormatTest, MonochromeColours) {
  struct Case {
    const char* label;
    uint32_t caps;
    uint8_t fg, bg;
    int result;
    Color want_fg, want_bg;
  };
  // A refused colour is still stored: foreground 2 with no capabilities gives RNM_ERR_COLOR_MONO
  // and leaves 2 in the format, so only the result tells of the refusal.
  const Case cases[] = {
      {"plain", 0, 0, 1, 9, 0, 1},
      {"colour refused", 0, 2, 1, RNM_ERR_COLOR_MONO, 2, 1},
      {"background refused", 0, 1, 3, RNM_ERR_COLOR_MONO, 1, 3},
      {"true colour takes it", HW_TRUE_COLOR_SCR, 2, 1, 9, 2, 1},
      {"high quality: 0 on 1 is 1 on 0", HW_COLOR_SCR, 0, 1, 9, 1, 0},
      {"high quality: transparent is 15", HW_COLOR_SCR, 0, static_cast<uint8_t>(COLOR_TRANSP), 9, 1, 15},
  };
  rnm_glob->c_mode = MONOCHROME_SCR;
  for (const Case& c : cases) {
    terminal_info.capabilities = c.caps;
    CTxtFormat f;
    const uint8_t rec[] = {c.fg, c.bg, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(c.result, f.load(rec)) << c.label;
    EXPECT_EQ(c.want_fg, f.color.foregrnd) << c.label;
    EXPECT_EQ(c.want_bg, f.color.backgrnd) << c.label;
  }
  // In colour mode anything loads unchanged.
  rnm_glob->c_mode = COLOR_SCR;
  CTxtFormat f;
  const uint8_t rec[] = {200, 100, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(9, f.load(rec));
  EXPECT_EQ(200, f.color.foregrnd);
}

TEST_F(TextFormatTest, InverseAndBack) {
  CTxtFormat f;
  // The pair must survive two calls. Merely swapping the colours would make the text transparent
  // after the first one; instead black on transparent becomes white on black, and then transparent
  // again, not white.
  f.color = {COLOR_BLACK, COLOR_TRANSP};
  f.inverse();
  EXPECT_EQ(COLOR_WHITE, f.color.foregrnd);
  EXPECT_EQ(COLOR_BLACK, f.color.backgrnd);
  f.inverse();
  EXPECT_EQ(COLOR_BLACK, f.color.foregrnd);
  EXPECT_EQ(COLOR_TRANSP, f.color.backgrnd);
}

TEST_F(TextFormatTest, MetricsDoubleOnPrintScreens) {
  CTxtFormat display;
  // Both metrics are read before the screen type changes, so they hold the display's values for
  // the comparison.
  const int xh = display.x_height();
  const int lh = display.txt_line_height();
  ASSERT_GT(xh, 0);
  ASSERT_GT(lh, xh);
  rnm_glob->scrtype = PRINT_SCREEN;
  CTxtFormat print;
  EXPECT_EQ(2 * xh, print.x_height());
  EXPECT_EQ(2 * lh, print.txt_line_height());
}

// Monochrome text reaches the platform as ink bits (1 ink, 0 paper), whether
// the display numbers black 1 (one-bit display) or 0 (colour display).
TEST_F(TextFormatTest, MonochromeTextIsDrawnInInkBits) {
  struct Case {
    const char* label;
    Color black, white;
    uint8_t fg, bg;
    Color want_fg, want_bg;
  };
  // The wanted values are ink bits, not colour numbers: black is 0 on the colour display, yet as
  // text it must arrive as 1, and a transparent background (15) as 0.
  const Case cases[] = {
      {"one-bit, black on transparent", 1, 0, 1, 15, 1, 0},
      {"colour display, black on transparent", 0, 255, 0, 15, 1, 0},
      {"colour display, black on white", 0, 255, 0, 255, 1, 0},
      {"colour display, white on black", 0, 255, 255, 0, 0, 1},
  };
  rnm_glob->c_mode = MONOCHROME_SCR;
  terminal_info.capabilities = HW_TRUE_COLOR_SCR;  // lets white text load
  for (const Case& c : cases) {
    COLOR_BLACK = c.black;
    COLOR_WHITE = c.white;
    COLOR_TRANSP = 15;
    CTxtFormat f;
    const uint8_t rec[] = {c.fg, c.bg, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(9, f.load(rec)) << c.label;
    // Loading alone leaves the context as it was; the colours checked below get there through
    // set_gc().
    ASSERT_EQ(0, f.set_gc()) << c.label;
    EXPECT_EQ(c.want_fg, g_HmiGraphicContext->foreground) << c.label;
    EXPECT_EQ(c.want_bg, g_HmiGraphicContext->background) << c.label;
  }
}

TEST_F(TextFormatTest, DefaultColoursFollowTheMode) {
  CTxtFormat colour;
  EXPECT_EQ(COLOR_BLACK, colour.color.foregrnd);
  EXPECT_EQ(COLOR_TRANSP, colour.color.backgrnd);
  // The mode changes between the two constructions because the default colours are chosen when a
  // format is built.
  rnm_glob->c_mode = MONOCHROME_SCR;
  CTxtFormat mono;
  EXPECT_EQ(1, mono.color.foregrnd);
}

}  // namespace
