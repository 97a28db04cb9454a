/*
 * Checks how css_rgb2palette maps an RGB value to an index of the 8-bit display palette. Exact
 * matches among the first 40 entries win, and other colours go to a 6x6x6 cube that starts at
 * index 40. The palette comes from the reader given to css_palette_reset and is kept after the
 * first successful read.
 */
#include <iomanip>

#include "tests/browser/tmlparse/css_fixture.h"

namespace {

struct ColourCase {
  uint32_t rgb;
  int index;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << "0x" << std::hex << std::uppercase << std::setfill('0') << std::setw(6) << c.rgb;
}

class CssColour : public CssTest, public testing::WithParamInterface<ColourCase> {};

TEST_P(CssColour, MapsToThePalette) {
  EXPECT_EQ(GetParam().index, css_rgb2palette(GetParam().rgb)) << std::hex << GetParam().rgb;
}

// Rounding changes between 0x19 and 0x1A: (25 + 25) / 51 = 0 but (26 + 25) / 51 = 1, so 0x1A001A
// gives 40 + 36 + 0 + 1 = 77. The transparent key must yield 255, neither its own palette index 2
// nor its cube index 225.
INSTANTIATE_TEST_SUITE_P(
    Colours, CssColour,
    testing::Values(ColourCase{0x000000, kBlack}, ColourCase{0xFFFFFF, kWhite}, ColourCase{0xFF0000, kRedIndex},
                    ColourCase{0x131313, 3}, ColourCase{0xEBEBEB, 39},  // greys 6i+1 at index i
                    ColourCase{kTranspRgb, 255},                             // the transparent key
                    ColourCase{kTwinRgb, 20},                                // twice in the palette: the lower index
                    ColourCase{0xAB00FF00, 5 * 6 + 40},  // the top byte is ignored
                    ColourCase{0x12FF0000, kRedIndex},
                    // The cube: each component to (c + 25) / 51.
                    ColourCase{0x0000FE, 45}, ColourCase{0x190019, 40}, ColourCase{0x1A001A, 40 + 36 + 1},
                    ColourCase{0x333300, 40 + 36 + 6}, ColourCase{0xFEFEFE, 255}, ColourCase{0x804020, 40 + 3 * 36 + 1 * 6 + 1},
                    ColourCase{0xCCCCCC, 40 + 4 * 36 + 4 * 6 + 4}));

TEST_F(CssTest, PaletteIsReadOnceAsEightBits) {
  css_rgb2palette(0x123456);
  css_rgb2palette(0x654321);
  EXPECT_EQ(1, palette_reads);  // the reader refuses any kind but 8 bits
}

// A failed read is not remembered: four lookups make four attempts, and the fifth succeeds. Until
// then exact white, ignoring the top byte, maps to white and everything else tried here to black,
// even 0xFFFFFE.
TEST_F(CssTest, UnreadablePaletteGivesBlackAndWhiteAndIsTriedAgain) {
  palette_result = -34660;
  EXPECT_EQ(kWhite, css_rgb2palette(0xFFFFFF));
  EXPECT_EQ(kWhite, css_rgb2palette(0x7FFFFFFF));
  EXPECT_EQ(kBlack, css_rgb2palette(0xFF0000));
  EXPECT_EQ(kBlack, css_rgb2palette(0xFFFFFE));
  EXPECT_EQ(4, palette_reads);
  palette_result = 0;
  EXPECT_EQ(kRedIndex, css_rgb2palette(0xFF0000));
  EXPECT_EQ(5, palette_reads);
}

// Resetting without an argument removes the fixture's reader, which the count of 0 confirms.
TEST_F(CssTest, WithoutDisplayPaletteTheDefaultReaderFails) {
  css_palette_reset();
  EXPECT_EQ(kWhite, css_rgb2palette(0xFFFFFF));
  EXPECT_EQ(kBlack, css_rgb2palette(0x00FF00));
  EXPECT_EQ(0, palette_reads);
}

}  // namespace
