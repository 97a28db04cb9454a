/*
 * Drives the simulated terminal's screen, keyboard, touch panel, beeper and backlight through the
 * hmi calls and compares the outcome with the state they share, reached through
 * zuk::sim::hmi_state(). A test picks a model with start(), which resets that state and runs
 * init_hmi(), and then usually takes a handle with open(). Key presses and touches enter through
 * the sim_ functions and come back out through a request followed by a result call.
 * RecordingWindows takes the place of the real windows and notes repaints, beeps and dimming,
 * while FakeEventPump lets waits run on a virtual clock.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platforms/simulator/gui/glue/sim_windows.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/simulator/simulation/hmi_state.h"
#include "platforms/simulator/simulation/optic_fonts.h"
#include "platforms/simulator/simulation/terminal_models.h"
#include "tests/platforms/simulator/simulation/fake_event_pump.h"

namespace {

// Records what the simulation asks of the windows.
class RecordingWindows : public SimWindows {
 public:
  // sim_set_windows returns the windows it replaces. The destructor puts them back, so the
  // simulation is not left pointing at a destroyed recorder.
  RecordingWindows() : previous_(sim_set_windows(this)) {}
  ~RecordingWindows() override { sim_set_windows(previous_); }
  void update_window(int chanId) override { repaints.push_back(chanId); }
  void init_dark_color_table(int strength) override { dimming.push_back(strength); }
  std::int8_t beep(const char* file) override {
    beeps.emplace_back(file);
    return 1;
  }
  std::vector<int> repaints;
  std::vector<std::string> beeps;
  std::vector<int> dimming;

 private:
  SimWindows* previous_;
};

class Hmi : public ::testing::Test {
 protected:
  // Can be called again within a test to change model. The model has to be set before init_hmi,
  // which fails for an unknown one. The recorded window calls are not cleared here. ASSERT_EQ
  // needs a function returning void, and on failure it leaves start() but not the test that called
  // it.
  void start(int model) {
    zuk::sim::hmi_state().reset();
    zuk::sim::optic_fonts().reset();
    etl.reset_display();
    etl.model = model;
    ASSERT_EQ(init_hmi(), 0);
  }
  std::uint32_t open() {
    // Begins far above the handles the tests get, so an open that does not set it cannot pass for
    // handle 0.
    std::uint32_t h = 99;
    EXPECT_EQ(hmiOpen("DEFAULT", &h), 0);
    return h;
  }
  void TearDown() override {
    zuk::sim::hmi_state().reset();
    etl.reset_display();
  }
  Canvas& screen() { return zuk::sim::hmi_state().channels[0].canvas; }
  int pixel(int x, int y) {
    Canvas& c = screen();
    if (c.depth == 8) return c.bm[y * c.w + x];
    // Eight pixels share a byte, the leftmost in the top bit. On a 240-wide canvas x 19, y 17 is
    // bit 4099, so byte 512, shifted right by 4. The shift uses x alone, so the width must be a
    // multiple of 8. Nothing checks the range: x and y must lie on the canvas.
    return (c.bm[(y * c.w + x) / 8] >> (7 - x % 8)) & 1;
  }
  RecordingWindows windows;
  FakeEventPump pump;
};

// Needs no fixture and no init_hmi. Entries 40 to 255 number 216, or 6 x 6 x 6, and the three
// checked fit a colour cube in steps of 51 with blue changing fastest.
TEST(TerminalModels, ColourTablesAndLookUps) {
  int r = -1, g = -1, b = -1;
  ASSERT_EQ(hmi2qt_getRGB(40, &zuk::sim::lut8bpp, &r, &g, &b), 0);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0, 0, 0}));
  ASSERT_EQ(hmi2qt_getRGB(41, &zuk::sim::lut8bpp, &r, &g, &b), 0);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0, 0, 51}));
  ASSERT_EQ(hmi2qt_getRGB(255, &zuk::sim::lut8bpp, &r, &g, &b), 0);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{255, 255, 255}));
  ASSERT_EQ(hmi2qt_getRGB(7, &zuk::sim::lut8bpp, &r, &g, &b), 0);
  EXPECT_EQ(r, 160);
  ASSERT_EQ(hmi2qt_getRGB(39, &zuk::sim::lut8bpp, &r, &g, &b), 0);
  EXPECT_EQ(r, 240);
  ASSERT_EQ(hmi2qt_getRGB(0, &zuk::sim::lut1bppg, &r, &g, &b), 0);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{18, 219, 108}));
  // A marker value: the refused look-up below must leave its outputs as they were.
  r = 7;
  EXPECT_EQ(hmi2qt_getRGB(2, &zuk::sim::lut1bpp, &r, &g, &b), -1);
  EXPECT_EQ(r, 7);

  // An unknown model gives null, so a caller has to check before using the result.
  EXPECT_EQ(model2pterm(5000), nullptr);
  ASSERT_NE(model2pterm(7910), nullptr);
  EXPECT_EQ(model2pterm(7910)->pscreen[0], model2pterm(5100)->pscreen[0]);
  EXPECT_EQ(zuk::sim::modelist().size(), 10u);
}

TEST_F(Hmi, LutGetByModelAndType) {
  start(8550);
  hmiLutGet_t lut{};
  // No handle has been opened, yet 0 is accepted straight after start(), so this call does not
  // depend on hmiOpen.
  ASSERT_EQ(hmiGraphicLutGet(0, HMI_LUT_TYPE_8_BPP, &lut), 0);
  EXPECT_EQ(lut.type, HMI_LUT_TYPE_8_BPP);
  EXPECT_EQ(lut.lut[41].blue, 51);
  ASSERT_EQ(hmiGraphicLutGet(0, HMI_LUT_TYPE_1_BPP, &lut), 0);
  EXPECT_EQ(lut.lut[0].red, 255);
  EXPECT_EQ(hmiGraphicLutGet(0, HMI_LUT_TYPE_CURRENT, &lut), HMI_ERR_DEVICE_TYPE);
  EXPECT_EQ(hmiGraphicLutGet(2, HMI_LUT_TYPE_1_BPP, &lut), ERR_INVALID_HANDLE);
  EXPECT_EQ(hmiGraphicLutGet(0, HMI_LUT_TYPE_1_BPP, nullptr), ERR_SYS_RESOURCE_PB);
  start(5100);
  EXPECT_EQ(hmiGraphicLutGet(0, HMI_LUT_TYPE_8_BPP, &lut), HMI_ERR_DEVICE_TYPE);
}

TEST_F(Hmi, StartUpFailsForAnUnknownModel) {
  // Set directly because start() would report the failure as a test failure. The start() that
  // follows shows that a failed init_hmi does not spoil a later one.
  etl.model = 5000;
  EXPECT_EQ(init_hmi(), -1);
  start(8500);
  EXPECT_EQ(etl.dsf[0], 2);
  // The customer screen's memory holds its 160-row mode.
  EXPECT_GE(zuk::sim::hmi_state().channels[1].memory.size(), 160u * 160u / 8u);
}

TEST_F(Hmi, HandlesOpenAndConflict) {
  start(8550);
  std::uint32_t h = 0;
  ASSERT_EQ(hmiOpenShared("MERCHANT", &h, HMI_CH_DISPLAY, nullptr), 0);
  EXPECT_EQ(hmiOpenShared("MERCHANT", &h, HMI_CH_DISPLAY, nullptr), ERR_CONFLICT);
  EXPECT_EQ(hmiOpenShared("PRINTER", &h, HMI_CH_KEYBOARD, nullptr), ERR_UNKNOWN_CHANNEL);
  EXPECT_EQ(hmiOpenShared("STDIO", &h, 0x10, nullptr), ERR_INVALID_PARAMETER);
  EXPECT_EQ(hmiOpenShared("STDIO", &h, HMI_CH_WINDOW, nullptr), ERR_SYS_RESOURCE_PB);
  ASSERT_EQ(hmiOpenShared("STDIO", &h, HMI_CH_KEYBOARD, nullptr), 0);
  // The first open got handle 0. Getting 1 here shows that the four refused opens in between used
  // up no slot.
  EXPECT_EQ(h, 1u);
  // Touch is still free, but the keyboard belongs to handle 1, so the whole open is refused. It
  // also shows that DEFAULT and STDIO name the same channel.
  EXPECT_EQ(hmiOpenShared("DEFAULT", &h, HMI_CH_KEYBOARD | HMI_CH_TOUCH, nullptr), ERR_CONFLICT);
  // Keys go to the channel while the keyboard's handle is open; closing it
  // drops them.
  sim_key_pressed(0, '7');
  EXPECT_EQ(zuk::sim::hmi_state().channels[0].keys.size(), 1u);
  ASSERT_EQ(hmiClose(1), 0);
  EXPECT_TRUE(zuk::sim::hmi_state().channels[0].keys.empty());
  start(5100);
  // Asking by name for a sub-channel the model lacks is an error, whereas the plain hmiOpen below
  // takes just those the model has.
  EXPECT_EQ(hmiOpenShared("DEFAULT", &h, HMI_CH_TOUCH, nullptr), HMI_ERR_DEVICE_INCOMPATIBLE);
  ASSERT_EQ(hmiOpen("DEFAULT", &h), 0);
  EXPECT_EQ(zuk::sim::hmi_state().handle_info[h].subChannels, HMI_CH_DISPLAY | HMI_CH_KEYBOARD);
  EXPECT_EQ(hmiClose(h), 0);
  EXPECT_EQ(hmiClose(h), ERR_INVALID_HANDLE);
}

TEST_F(Hmi, SeventhHandleIsRefused) {
  start(8550);
  std::uint32_t h = 0;
  // Three sub-channels allow three handles at most through opens; the
  // other five slots are taken directly, by handles that hold none.
  ASSERT_EQ(hmiOpenShared("DEFAULT", &h, HMI_CH_DISPLAY, nullptr), 0);
  for (std::uint32_t i = 1; i < HMI_HANDLE_COUNT; ++i) zuk::sim::hmi_state().handle_info[i] = {1, 0, 0, 0};
  // The keyboard is still free, so the refusal can come only from the full handle table.
  EXPECT_EQ(hmiOpenShared("DEFAULT", &h, HMI_CH_KEYBOARD, nullptr), ERR_INTERNAL);
}

TEST_F(Hmi, WholeScreenWritesAndReads) {
  start(8550);
  const std::uint32_t h = open();
  // 240 x 240 pixels at one bit each take 7200 bytes, 30 a row. The last byte differs from the
  // rest so that a copy that stops short shows up.
  std::vector<std::uint8_t> image(7200, 0xA5);
  image[7199] = 0x3C;
  ASSERT_EQ(hmiGraphicDataWrite(h, image.data(), 0, 0, 240, 240), 0);
  EXPECT_EQ(screen().bm[7199], 0x3C);
  // The byte after the image is still zero, so the write did not run past its end.
  EXPECT_EQ(screen().bm[7200], 0x00);
  EXPECT_EQ(windows.repaints, std::vector<int>{0});
  // Columns 8 to 247 would pass the right edge at 239. A whole-screen write is refused then, not
  // clipped as the block copies are.
  EXPECT_EQ(hmiGraphicDataWrite(h, image.data(), 8, 0, 240, 240), HMI_ERR_COORDS);
  EXPECT_EQ(hmiGraphicDataWrite(h, nullptr, 0, 0, 240, 240), ERR_INVALID_PARAMETER);
  std::vector<std::uint8_t> back(7200);
  ASSERT_EQ(hmiGraphicDataRead(h, back.data(), 0, 0, 240, 240), 0);
  EXPECT_EQ(back, image);
  EXPECT_EQ(hmiGraphicDataWrite(7, image.data(), 0, 0, 240, 240), ERR_INVALID_HANDLE);

  start(6780);
  const std::uint32_t h2 = open();
  // Has room for a byte a pixel, so even a read that was wrongly let through would fit.
  std::vector<std::uint8_t> big(320 * 240, 0);
  EXPECT_EQ(hmiGraphicDataRead(h2, big.data(), 0, 0, 320, 234), HMI_ERR_COORDS);
}

TEST_F(Hmi, BppSwitch) {
  start(5100);
  std::uint32_t h = open();
  EXPECT_EQ(hmiGraphicBppSet(h, HMI_BPP_8), HMI_ERR_DEVICE_TYPE);
  // On the same model and handle this gets another error than HMI_BPP_8 above: a value outside the
  // known depths is rejected before the model's abilities matter.
  EXPECT_EQ(hmiGraphicBppSet(h, static_cast<hmiBpp_t>(8)), ERR_INVALID_PARAMETER);
  start(8550);
  h = open();
  ASSERT_EQ(hmiGraphicPixelFill(h, 0, 0, 240, 240, 1, 0), 0);
  ASSERT_EQ(hmiGraphicBppSet(h, HMI_BPP_8), 0);
  EXPECT_EQ(screen().depth, 8);
  EXPECT_EQ(pixel(239, 239), 0);
  // The background moves with the depth: 255 is the white entry of the 8-bit table.
  EXPECT_EQ(zuk::sim::hmi_state().channels[0].gc.background, 255);
  hmiBppInfo_t info{};
  ASSERT_EQ(hmiGraphicBppGetInfo(h, &info), 0);
  EXPECT_EQ(info.hmi_supported, 3u);
  EXPECT_EQ(info.current, HMI_BPP_8);
  EXPECT_EQ(hmiGraphicPixelSet(h, 3, 4, 200, 1), 0);
  EXPECT_EQ(pixel(3, 4), 200);
  EXPECT_EQ(hmiGraphicPixelSet(h, 70000, 4, 200, 0), 0);  // outside: ignored
}

TEST_F(Hmi, BlockCopiesClipToBothBitmaps) {
  start(8550);
  const std::uint32_t h = open();
  const std::array<std::uint8_t, 2> src{0xFF, 0xFF};  // 16 x 1
  // Sixteen columns from x 232 would reach 247, so the last eight are cut off. Unclipped they
  // would land in byte 240 / 8 = 30, the start of row 1, which is checked below to be zero.
  ASSERT_EQ(hmiGraphicBLTWrite(h, 232, 0, src.data(), 16, 1, 0, 0, 16, 2, 0, 1), 0);
  EXPECT_EQ(screen().bm[29], 0xFF);  // x 232..239 of row 0
  EXPECT_EQ(screen().bm[30], 0x00);  // row 1: the source's row 1 reads as 0
  std::array<std::uint8_t, 2> dst{};
  // Of the sixteen columns read from x 236, four are on the screen. Their ink moves to the top of
  // dst[0], giving 0xF0, and the twelve beyond the edge read as 0.
  ASSERT_EQ(hmiGraphicBLTRead(h, dst.data(), 16, 1, 0, 0, 236, 0, 16, 1, 0), 0);
  EXPECT_EQ(dst[0], 0xF0);
  EXPECT_EQ(dst[1], 0x00);
  // With these arguments a block write asks for no repaint, unlike the whole-screen write.
  EXPECT_TRUE(windows.repaints.empty());
}

TEST_F(Hmi, BacklightRebuildsTheDimmedTablesAndRepaints) {
  struct Case {
    int model;
    std::uint32_t level;
    // The strength expected by init_dark_color_table. On the 8550 level 30 gives 100 - 30 = 70,
    // while the 5100 gives full dimming at 30 and none at 60.
    int dimming;
  };
  for (const Case& k : {Case{8550, 30, 70}, Case{5100, 30, 100}, Case{5100, 60, 0}}) {
    start(k.model);
    // The recorder outlives the loop's passes, so the calls of the previous case have to go before
    // this one is counted.
    windows.dimming.clear();
    windows.repaints.clear();
    const std::uint32_t h = open();
    hmiOutputConfig_t cfg{};
    cfg.fields = HMI_OUTPUT_CONFIG_BACKLIGHT;
    cfg.backlight = k.level;
    ASSERT_EQ(hmiOutputConfigWrite(h, &cfg), 0);
    EXPECT_EQ(windows.dimming, std::vector<int>{k.dimming}) << k.model << " " << k.level;
    EXPECT_EQ(windows.repaints, std::vector<int>{0});
    EXPECT_EQ(get_backlight(0), static_cast<int>(k.level));
    ASSERT_EQ(hmiOutputConfigWrite(h, &cfg), 0);  // no change, nothing done
    EXPECT_EQ(windows.dimming.size(), 1u);
  }
}

TEST_F(Hmi, OutputConfigSelectsCanvases) {
  start(8550);
  const std::uint32_t h = open();
  // Must outlive its use as the canvas: the channel works on this memory itself, as get_current_bm
  // shows, and not on a copy.
  std::array<std::uint8_t, 8> mem{};
  Canvas own{8, 8, 1, 1, mem.data()};
  hmiOutputConfig_t cfg{};
  cfg.fields = HMI_OUTPUT_CONFIG_CANVAS;
  cfg.wcanvas = &own;
  ASSERT_EQ(hmiOutputConfigWrite(h, &cfg), 0);
  EXPECT_EQ(get_current_bm(0), mem.data());
  // The value 1 is a marker, not an address: it selects the channel's built-in canvas again and
  // must not be dereferenced.
  cfg.wcanvas = reinterpret_cast<Canvas*>(std::uintptr_t{1});
  ASSERT_EQ(hmiOutputConfigWrite(h, &cfg), 0);
  EXPECT_EQ(get_current_bm(0), screen().bm);
  EXPECT_EQ(windows.repaints.size(), 2u);
  EXPECT_EQ(get_current_bm(2), nullptr);
  hmiDynamicConfigResolution res{};
  ASSERT_EQ(hmiCfgAccess(0, HMI_TOUCH_1_RESOLUTION, 8, &res), 0);
  EXPECT_EQ(res.x_dimension, 1536u);
  EXPECT_EQ(hmiCfgAccess(1, HMI_TOUCH_1_RESOLUTION, 8, &res), ERR_INVALID_PARAMETER);
  EXPECT_EQ(hmiBeep(h, HMI_BEEP_FOREVER, HMI_BEEP_LOW), ERR_SYS_RESOURCE_PB);
  EXPECT_EQ(hmiBeep(h, HMI_BEEP_SHORT, 7), ERR_SYS_RESOURCE_PB);
  ASSERT_EQ(hmiBeep(h, HMI_BEEP_CLICK, HMI_BEEP_HIGH), 0);
  ASSERT_EQ(hmiBeep(h, HMI_BEEP_LONG, HMI_BEEP_MIDTONE), 0);
  // The name is built from tone and length, so HIGH with CLICK gives high-click. The two refused
  // beeps above are missing, so they never reached the windows.
  EXPECT_EQ(windows.beeps, (std::vector<std::string>{"common/sound/high-click.wav", "common/sound/mid-long.wav"}));
  EXPECT_EQ(hmiBeep(5, HMI_BEEP_CLICK, HMI_BEEP_HIGH), ERR_INVALID_HANDLE);
}

// A font with a glyph for every code: codes below 0x10 are full blocks.
struct WholeFont {
  // Codes from 0x10 up borrow the glyphs of font 0, whose table starts at code 0x10: 'A' (0x41)
  // comes from its entry 0x31.
  WholeFont() {
    const FontInfo& base = *zuk::sim::optic_font(0);
    for (int c = 0; c < 256; ++c)
      chars[static_cast<std::size_t>(c)] = c < 0x10 ? CharInfo{&metrics, block.data(), 0, 1} : base.charInfo[c - 0x10];
    font = base;
    // With 0 as the first code, a code is its own index into chars.
    font.minChar = 0;
    // font points into chars, and chars into metrics and block, so a copied or moved WholeFont
    // would still refer to the old object. It has to stay in place while in use.
    font.charInfo = chars.data();
  }
  CharMetrics metrics{8, 16, 0, 0, 8, 16};
  std::array<std::uint8_t, 16> block = [] {
    std::array<std::uint8_t, 16> b{};
    b.fill(0xFF);
    return b;
  }();
  std::array<CharInfo, 256> chars{};
  FontInfo font{};
};

TEST_F(Hmi, AlphanumericTextPlacement) {
  start(8550);
  const std::uint32_t h = open();
  WholeFont whole;
  ASSERT_EQ(hmiOpDefineFont(9, &whole.font), 0);
  // Fonts are passed as numbers inside a pointer argument, not as addresses. HMI_AD_CURRENT_FONT
  // ends up choosing font 9, the one just defined.
  ASSERT_EQ(hmiADFont(h, reinterpret_cast<const void*>(std::uintptr_t{HMI_AD_CURRENT_FONT})), 0);
  hmiADConfig_t ad{};
  ASSERT_EQ(hmiADConfigRead(h, &ad), 0);
  EXPECT_EQ(ad.fontID, 9u);
  ASSERT_EQ(hmiADDisplayText(h, 1, 2, "\x01\x0C"), 0);
  // The glyph of 12 (a full block) fills the cell x 16..23, rows 17..32.
  EXPECT_EQ(pixel(16, 17), 1);
  EXPECT_EQ(pixel(23, 32), 1);
  EXPECT_EQ(pixel(16, 16), 0);
  EXPECT_EQ(pixel(16, 33), 0);
  EXPECT_EQ(pixel(15, 20), 0);
  EXPECT_EQ(pixel(24, 20), 0);
  ASSERT_EQ(hmiADFont(h, reinterpret_cast<const void*>(std::uintptr_t{0})), 0);
  EXPECT_EQ(hmiADFont(h, reinterpret_cast<const void*>(std::uintptr_t{40})), HMI_ERR_OPTIC);
  // Wipes the block drawn before, so that ink found in the same cell can come only from the "A".
  ASSERT_EQ(hmiADClearLine(h, HMI_AD_ALL_LINES), 0);
  ASSERT_EQ(hmiADDisplayText(h, 1, 2, "A"), 0);
  // Line 1, column 2 of the built-in font: the "A" lies in x 16..23 and
  // rows 17..32 (baseline 32), nothing right of it.
  bool ink = false;
  for (int y = 17; y <= 32; ++y)
    for (int x = 16; x < 24; ++x) ink |= pixel(x, y) != 0;
  EXPECT_TRUE(ink);
  for (int y = 0; y < 40; ++y) EXPECT_EQ(pixel(24, y), 0);
  EXPECT_EQ(pixel(19, 17), 1);  // the top of the "A": 0x10 in the cell at x 16
  // One repaint for each of the two texts and one for the clear. Choosing a font asks for none.
  EXPECT_EQ(windows.repaints, (std::vector<int>{0, 0, 0}));

  // Background 1 shows the cells drawn.
  ASSERT_EQ(hmiADSetBackgroundColor(h, 1), 0);
  ASSERT_EQ(hmiADDisplayText(h, 0x01000005, 0, " "), 0);
  EXPECT_EQ(pixel(0, 6), 1);   // cell top 6: baseline 5 + 16 = 21
  EXPECT_EQ(pixel(0, 21), 1);
  EXPECT_EQ(pixel(0, 22), 0);
  EXPECT_EQ(pixel(0, 5), 0);
}

TEST_F(Hmi, AlphanumericControlCodes) {
  start(8550);
  const std::uint32_t h = open();
  ASSERT_EQ(hmiADSetBackgroundColor(h, 1), 0);  // fills show as ink
  // 12 clears everything to the background and goes home.
  ASSERT_EQ(hmiADDisplayText(h, 3, 3, "\x0C"), 0);
  EXPECT_EQ(pixel(239, 239), 1);
  ASSERT_EQ(hmiADSetBackgroundColor(h, 0), 0);
  // Leaves the whole screen at 0, so that ink checked after this comes from the next space alone.
  ASSERT_EQ(hmiADDisplayText(h, 3, 3, "\x0C "), 0);
  EXPECT_EQ(pixel(239, 239), 0);
  // home, then 10 moves down a line, 9 home again: spaces land at (0,1) rows.
  ASSERT_EQ(hmiADSetBackgroundColor(h, 1), 0);
  ASSERT_EQ(hmiADDisplayText(h, 5, 5, "\x09\x0A "), 0);
  EXPECT_EQ(pixel(0, 17), 1);
  EXPECT_EQ(pixel(0, 16), 0);
  // 11 fills from the baseline row down one line height, x back to 0.
  ASSERT_EQ(hmiADSetBackgroundColor(h, 0), 0);
  ASSERT_EQ(hmiADDisplayText(h, 1, 0, "\x0B"), 0);
  // Row 32 was the last inked row of the space drawn above, so reading 0 shows that the fill
  // starts at the baseline. Row 17, above the fill, keeps its ink.
  EXPECT_EQ(pixel(0, 32), 0);
  EXPECT_EQ(pixel(0, 47), 0);
  EXPECT_EQ(pixel(0, 17), 1);
  // 14 and 15 switch centring for later calls.
  ASSERT_EQ(hmiADDisplayText(h, 0, 0, "\x0E"), 0);
  EXPECT_EQ(zuk::sim::hmi_state().channels[0].center, 1);
  ASSERT_EQ(hmiADDisplayText(h, 0, 0, "\x0F"), 0);
  EXPECT_EQ(zuk::sim::hmi_state().channels[0].center, 0);
  EXPECT_EQ(hmiADDisplayText(h, 0, 0, nullptr), ERR_INVALID_PARAMETER);
  // Code 5 is no control code handled here, and the built-in font has no glyph below 0x10.
  EXPECT_EQ(hmiADDisplayText(h, 0, 0, "\x05"), HMI_ERR_OPTIC);
}

TEST_F(Hmi, CentredTextOnTheSmallScreen) {
  start(5100);
  const std::uint32_t h = open();
  ASSERT_EQ(hmiADAutoCentre(h, 1), 0);
  ASSERT_EQ(hmiADSetBackgroundColor(h, 1), 0);
  // The literal is split because "\x0FAB" would read as one long hex escape. Code 15 turns
  // centring off, but only for later calls, so this text is still centred. The code takes no
  // width: two cells of 8 on a 128-wide screen start at (128 - 16) / 2 = 56 and end at 71.
  ASSERT_EQ(hmiADDisplayText(h, 0, 0, "\x0F" "AB"), 0);
  EXPECT_EQ(pixel(55, 1), 0);
  EXPECT_EQ(pixel(56, 1), 1);
  EXPECT_EQ(pixel(71, 1), 1);
  EXPECT_EQ(pixel(72, 1), 0);
}

TEST_F(Hmi, KeysAreQueuedOnlyForAnOpenKeyboard) {
  start(8550);
  // No handle holds the keyboard yet, so this key is dropped and does not turn up after the open.
  sim_key_pressed(0, '1');
  const std::uint32_t h = open();
  EXPECT_TRUE(zuk::sim::hmi_state().channels[0].keys.empty());
  // A cancelled request empties the queue.
  sim_key_pressed(0, '2');
  ASSERT_EQ(hmiKeyReq(h), RET_RUNNING);
  ASSERT_EQ(hmiCancel(h), 0);
  EXPECT_TRUE(zuk::sim::hmi_state().channels[0].keys.empty());
  ASSERT_EQ(hmiKeyReq(h), RET_RUNNING);
  EXPECT_EQ(hmiResultCheck(h), RET_RUNNING);
  sim_key_pressed(0, '3');
  ASSERT_EQ(hmiKeyReq(h), RET_RUNNING);  // pending: nothing changes
  EXPECT_EQ(hmiResultCheck(h), 0);
  std::array<std::uint8_t, 6> out{};
  // A buffer that is too small does not use up the key: the next call still gets it.
  EXPECT_EQ(hmiResultGet(h, 5, out.data()), ERR_INSUFFICIENT_OUT_BUFFER);
  ASSERT_EQ(hmiResultGet(h, 6, out.data()), 0);
  EXPECT_EQ(out, (std::array<std::uint8_t, 6>{0, 0, 1, 0, '3', 0}));
  // Taking the key ended the request, so a new one is needed for the next key.
  EXPECT_EQ(hmiResultCheck(h), ERR_UNAVAILABLE);
  EXPECT_EQ(get_hmi_code("HMI_KEY_ENTER"), 0x3A);
  // A digit stands for its own character code. Other names are matched by case, and an unknown one
  // gives 0.
  EXPECT_EQ(get_hmi_code("5"), 0x35);
  EXPECT_EQ(get_hmi_code("hmi_key_enter"), 0);
}

// Keys typed faster than they are asked for wait for the next requests, in
// the order typed: a request takes the oldest and leaves the others queued.
TEST_F(Hmi, KeysTypedBetweenRequestsWaitForTheNextOnes) {
  start(8550);
  const std::uint32_t h = open();
  // The loop's first request finds this one still pending and changes nothing, so four keys need
  // no fifth request before the queue is empty.
  ASSERT_EQ(hmiKeyReq(h), RET_RUNNING);
  for (const int key : {'1', '2', '3', '4'}) sim_key_pressed(0, key);
  std::string typed;
  std::array<std::uint8_t, 6> out{};
  while (hmiKeyReq(h) == RET_RUNNING && hmiResultGet(h, 6, out.data()) == 0) typed += static_cast<char>(out[4]);
  EXPECT_EQ(typed, "1234");
  // The loop stopped on a request that found no key and is still pending; this ends it.
  EXPECT_EQ(hmiCancel(h), 0);
}

// The windows may hand a key on well after it was pressed: one pressed
// before a cancel emptied the queue is dropped as the cancel would have
// dropped it, one pressed after it is queued however late it comes.
TEST_F(Hmi, AKeyPressedBeforeACancelAndHandedOnLateIsDropped) {
  start(8550);
  const std::uint32_t h = open();
  // steady_clock does not run backwards, so before and after enclose the moment of the cancel.
  const auto before = std::chrono::steady_clock::now();
  ASSERT_EQ(hmiKeyReq(h), RET_RUNNING);
  ASSERT_EQ(hmiCancel(h), 0);
  const auto after = std::chrono::steady_clock::now();
  sim_key_pressed(0, '1', before);
  sim_key_pressed(0, '2', after);
  sim_key_pressed(0, '3');
  EXPECT_EQ(zuk::sim::hmi_state().channels[0].keys, (std::deque<std::uint8_t>{'2', '3'}));
}

TEST_F(Hmi, ClickGivesDownThenUp) {
  start(8550);
  const std::uint32_t h = open();
  ASSERT_EQ(hmiTouchCoordReq(h), RET_RUNNING);
  sim_touch_scr_event(0, 12, 34, 1);
  sim_touch_scr_event(0, 13, 35, 2);  // moves never queue
  sim_touch_scr_event(0, 13, 35, 0);
  std::array<std::uint8_t, 10> out{};
  EXPECT_EQ(hmiResultGet(h, 9, out.data()), ERR_INSUFFICIENT_OUT_BUFFER);
  ASSERT_EQ(hmiResultGet(h, 10, out.data()), 0);
  // The event kind is at byte 4, then x and y as 16-bit values, low byte first. Byte 2 is 6 for a
  // single request and 2 for the automatic one below.
  EXPECT_EQ(out, (std::array<std::uint8_t, 10>{0, 0, 6, 0, HMI_TOUCH_EV_DOWN, 0, 12, 0, 34, 0}));
  EXPECT_EQ(hmiResultCheck(h), ERR_UNAVAILABLE);  // one sample a request
  ASSERT_EQ(hmiTouchAutoCoordReq(h), RET_RUNNING);  // empties the queue
  sim_touch_scr_event(0, 1, 2, 1);
  sim_touch_scr_event(0, 1, 2, 0);
  // Overwrites the earlier answer, so the zeros compared below must have been written by the later
  // calls.
  out.fill(0xEE);
  ASSERT_EQ(hmiResultGet(h, 10, out.data()), 0);
  ASSERT_EQ(hmiResultGet(h, 10, out.data()), 0);  // auto: still requested
  EXPECT_EQ(out, (std::array<std::uint8_t, 10>{0, 0, 2, 0, HMI_TOUCH_EV_UP, 0, 1, 0, 2, 0}));
  EXPECT_EQ(hmiTouchAutoCoordStop(h), 0);
  EXPECT_EQ(hmiCancel(h), 0);
  EXPECT_EQ(hmiResultCheck(h), ERR_UNAVAILABLE);
}

TEST_F(Hmi, CalibrationReportsEveryStepOnePerPress) {
  start(8550);
  const std::uint32_t h = open();
  // Any pending request blocks calibration, so it has to be cancelled first.
  ASSERT_EQ(hmiKeyReq(h), RET_RUNNING);
  EXPECT_EQ(hmiTouchCalibReq(h, 0), ERR_BUSY);
  ASSERT_EQ(hmiCancel(h), 0);
  ASSERT_EQ(hmiTouchCalibReq(h, 0), RET_RUNNING);
  std::array<std::uint8_t, 6> out{};
  std::vector<int> events;
  ASSERT_EQ(hmiResultCheck(h), 0);
  ASSERT_EQ(hmiResultGet(h, 6, out.data()), 0);
  // The first step, 5, is ready without a press. Eight presses then bring 6 to 13, nine events in
  // all.
  events.push_back(out[4]);
  for (int press = 0; press < 8; ++press) {
    EXPECT_EQ(hmiResultGet(h, 6, out.data()), RET_RUNNING);
    sim_touch_scr_event(0, 5, 5, 1);
    // The release adds no event, or the RUNNING check at the top of the next round would fail.
    sim_touch_scr_event(0, 5, 5, 0);
    ASSERT_EQ(hmiResultGet(h, 6, out.data()), 0);
    events.push_back(out[4]);
  }
  EXPECT_EQ(events, (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(hmiResultCheck(h), ERR_UNAVAILABLE);
}

TEST_F(Hmi, KeyWaitPumpsEventsUntilItsTimeOut) {
  start(8550);
  const std::uint32_t h = open();
  std::uint8_t key = 0;
  EXPECT_EQ(hmiKeyWait(h, &key, 50), 1);
  EXPECT_EQ(pump.now, 500);  // 50 ticks of 10 ms on the virtual clock
  EXPECT_EQ(pump.waits, 50);  // each with window events handled
  // The waits counted so far. The hook compares against it so that the key arrives in the third
  // wait of the next call.
  const int before = pump.waits;
  pump.during_wait = [before](int wait) {
    if (wait == before + 3) sim_key_pressed(0, HMI_KEY_ENTER);
  };
  // A time-out of 0 does not mean returning at once: the call keeps waiting until the key comes,
  // and then stops in that same wait.
  EXPECT_EQ(hmiKeyWait(h, &key, 0), 0);
  EXPECT_EQ(key, HMI_KEY_ENTER);
  EXPECT_EQ(pump.waits, before + 3);
  EXPECT_EQ(hmiKeyWait(h, nullptr, 0), ERR_INSUFFICIENT_OUT_BUFFER);
}

}  // namespace
