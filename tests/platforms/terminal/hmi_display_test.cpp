/*
 * Opens and closes the simulated terminal's display and checks what is built on it: the shared
 * channel's count, touch input, colours, calibration, volume, beeps and the progress bar. The
 * model number in etl decides what the simulation offers; 8550 has a touch screen and 256 colours,
 * 5100 has neither. The channel, its handle and the display settings are globals, so the order of
 * opening and closing matters within a test. The touch tests replace single platform calls through
 * touch_platform_set and must put them back at the end.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platforms/simulator/simulation/api/platform_errors.h"
#include "platforms/terminal/hmiopt/hmi_audio.h"
#include "platforms/terminal/hmiopt/hmi_text.h"
#include "tests/platforms/terminal/hmi_fixture.h"
#include "utils/common/errors.h"
#include "utils/common/progress_bar.h"
#include "utils/common/pw_error_codes.h"

namespace {

using DisplayChannel = HmiWrapperTest;
using DisplayInit = HmiWrapperTest;
using Calibration = HmiWrapperTest;
using Audio = HmiWrapperTest;
using ProgressBar = HmiWrapperTest;

// Two opens share one handle, so the first close only lowers the count; the second gives the
// handle back.
TEST_F(DisplayChannel, ReferenceCountedOpenAndClose) {
  etl.model = 8550;
  ASSERT_EQ(init_hmi(), 0);
  ASSERT_EQ(0, open_display_channel(0));
  ASSERT_EQ(0, open_display_channel(0));
  const uint32_t handle = get_display_channel();
  EXPECT_EQ(2, g_display_handle.refcnt);
  EXPECT_EQ(0, close_display_channel());
  EXPECT_EQ(1, check_display_channel());
  EXPECT_EQ(handle, get_display_channel());
  EXPECT_EQ(0, close_display_channel());
  EXPECT_EQ(0, check_display_channel());
  EXPECT_EQ(0u, get_display_channel());
  // The platform handle is free again.
  uint32_t again = 99;
  EXPECT_EQ(0, hmiOpenShared("DEFAULT", &again, HMI_CH_DISPLAY, nullptr));
}

TEST_F(DisplayChannel, ReopeningWithTouchCountsOnceMore) {
  etl.model = 8550;
  ASSERT_EQ(init_hmi(), 0);
  ASSERT_EQ(0, open_display_channel(0));
  ASSERT_EQ(0, open_display_channel(0));
  ASSERT_EQ(0, open_display_channel(1));
  // The reopened channel keeps the two earlier holders and adds the new one.
  EXPECT_EQ(3, g_display_handle.refcnt);
  EXPECT_TRUE(g_display_handle.tchscr);
  // Touch is held now: a touch request is accepted on the channel.
  EXPECT_EQ(RET_RUNNING, hmiTouchCoordReq(get_display_channel()));
}

TEST_F(DisplayChannel, FailedOpenLeavesItClosed) {
  etl.model = 5100;  // no touch screen
  ASSERT_EQ(init_hmi(), 0);
  EXPECT_EQ(HMI_ERR_DEVICE_INCOMPATIBLE, open_display_channel(1));
  EXPECT_EQ(0, check_display_channel());
  // The wrapper reports a general failure where the channel call names the incompatible device.
  EXPECT_EQ(HMI_ERR_FAILED, HmiDisplayOpen(1));
  ASSERT_EQ(0, open_display_channel(0));
  // Reopening with touch fails: nobody holds a channel any more.
  EXPECT_EQ(HMI_ERR_DEVICE_INCOMPATIBLE, open_display_channel(1));
  EXPECT_EQ(0, check_display_channel());
}

struct TouchScreen {
  bool pen, finger;
  int source;
};
// Global because fake_config_read is a plain function pointer and has no other way to reach the
// test's choice.
TouchScreen fake_screen;

int16_t fake_config_read(uint32_t, hmiTouchConfig_t* config) {
  config->isPenAvailable = fake_screen.pen;
  config->isFingerAvailable = fake_screen.finger;
  return 0;
}

TEST_F(DisplayChannel, TouchSourceFollowsTheScreen) {
  etl.model = 8550;
  ASSERT_EQ(init_hmi(), 0);
  EXPECT_EQ(0, open_display_channel(1));  // the simulation's screen: finger only
  EXPECT_EQ(3, get_touchscreen_source());
  close_display_channel();
  // Only the configuration is faked; results still come from the simulation.
  const zuk::terminal::TouchPlatform fake{fake_config_read, hmiResultGet};
  zuk::terminal::touch_platform_set(&fake);
  const TouchScreen screens[] = {{true, false, 2}, {true, true, 1}, {false, true, 3}};
  for (const TouchScreen& s : screens) {
    fake_screen = s;
    // The capability is put back to its starting mark before each open, so that no screen is
    // judged by the one before it.
    g_display_handle.capab = -1;
    ASSERT_EQ(0, open_display_channel(1));
    EXPECT_EQ(s.source, get_touchscreen_source()) << s.pen << s.finger;
    close_display_channel();
  }
  // The fake is a local of this test and must be taken out before it goes out of scope.
  zuk::terminal::touch_platform_set(nullptr);
}

TEST_F(DisplayInit, ColoursByDepth) {
  struct Case {
    int model;
    Color black, white;
    int colours;
  };
  for (const Case& c : {Case{8550, 0, 255, 256}, Case{5100, 1, 0, 2}}) {
    // Each model needs a fresh start, since the colours and the resolution are set while the
    // display starts.
    zuk_test::power_cycle();
    start(c.model, false);
    EXPECT_EQ(c.black, COLOR_BLACK) << c.model;
    EXPECT_EQ(c.white, COLOR_WHITE) << c.model;
    EXPECT_EQ(15, COLOR_TRANSP) << c.model;
    EXPECT_EQ(c.colours, g_HmiDispColors) << c.model;
    EXPECT_EQ(c.colours == 256 ? 8 : 1, HmiGraphicGetColorDepth());
    EXPECT_NE(nullptr, g_HmiGraphicContext);
    EXPECT_GT(g_HmiDisplayResolutionX, 0);
    HmiDisplayClose();
  }
}

TEST_F(DisplayInit, FailedConfigurationReadIsRecorded) {
  etl.model = 8550;
  ASSERT_EQ(init_hmi(), 0);
  // Cleared first, so that the code read below can only come from this call. The return value is
  // the general failure; the reason is kept in cvbr_error_code.
  cvbr_errlow(0);
  EXPECT_EQ(HMI_ERR_FAILED, HmiGraphicInitAll(0));  // no channel open
  EXPECT_EQ(ERR_INVALID_HANDLE, cvbr_error_code);
  // Before the start there is no context for the text colours.
  EXPECT_EQ(HMI_ERR_FAILED, HmiTextSetForeground(1));
}

TEST_F(DisplayInit, TouchScreenRange) {
  start(8550, true);
  EXPECT_GT(g_HmiTouchscreenResolutionX, 0u);
  EXPECT_GT(g_HmiTouchscreenResolutionY, 0u);
}

// The calibration's results as the simulation gives them, but ending with
// CAL_OK after `last` ordinary results, or with another event or status.
struct CalibScript {
  // Counts the results delivered successfully since the script was last reset.
  int results = 0;
  // The default lies beyond the nine results of a full calibration, so nothing is replaced unless
  // a test lowers it.
  int last = 100;
  uint16_t end_event = HMI_TOUCH_EV_CAL_OK;
  int16_t end_status = 0;
  uint8_t points = 4;
};
CalibScript script;

int16_t scripted_result_get(uint32_t handle, uint32_t length, void* result) {
  // The real result is fetched even when it will be overwritten, so the simulation moves on as
  // usual.
  const int16_t rc = hmiResultGet(handle, length, result);
  // The count is compared before it is raised: with last at 1 the first result passes unchanged
  // and the second is replaced. Failed reads are not counted.
  if (rc == 0 && script.results++ == script.last) {
    auto* bytes = static_cast<uint8_t*>(result);
    // The status lies in the first two bytes of the result and the event at offset 4; what is
    // between them stays as delivered.
    zuk::le::write16(std::span(bytes, 6), 0, static_cast<uint16_t>(script.end_status));
    zuk::le::write16(std::span(bytes, 6), 4, script.end_event);
  }
  return rc;
}

int16_t scripted_config_read(uint32_t handle, hmiTouchConfig_t* config) {
  const int16_t rc = hmiTouchConfigRead(handle, config);
  config->numOfPoints = script.points;
  return rc;
}

class CalibrationRun : public HmiWrapperTest {
 protected:
  void SetUp() override {
    HmiWrapperTest::SetUp();
    script = CalibScript{};
    zuk::terminal::touch_platform_set(&calls_);
    // Every wait of the calibration brings one touch.
    pump.during_wait = [](int) {
      sim_touch_scr_event(0, 5, 5, 1);
      sim_touch_scr_event(0, 5, 5, 0);
    };
  }
  void TearDown() override {
    // The table is a member of the fixture and is taken out before the fixture is destroyed.
    zuk::terminal::touch_platform_set(nullptr);
    HmiWrapperTest::TearDown();
  }
  // Collects the marks as a set of coordinates, so a comparison also fails on any black pixel left
  // over from an earlier point.
  std::set<std::pair<int, int>> black_pixels() {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < g_HmiDisplayResolutionY; ++y)
      for (int x = 0; x < g_HmiDisplayResolutionX; ++x)
        if (screen_pixel(x, y) == COLOR_BLACK) out.insert({x, y});
    return out;
  }
  const zuk::terminal::TouchPlatform calls_{scripted_config_read, scripted_result_get};
};

TEST_F(CalibrationRun, EachEventSelectsItsPoint) {
  start(8550, true);
  const int w = g_HmiDisplayResolutionX, h = g_HmiDisplayResolutionY;
  using Pixels = std::set<std::pair<int, int>>;
  // The simulation's points: 0 (0, 0), 1 (0, h), 2 (w, h), 3 (w, 0), drawn
  // clamped into the screen.
  const Pixels at[4] = {{{0, 0}, {1, 0}, {0, 1}},
                        {{0, h - 1}, {1, h - 1}},
                        {{w - 1, h - 1}},
                        {{w - 1, 0}, {w - 1, 1}}};
  // The last ordinary event before CAL_OK: 5 (start) .. 12 (VER_PT3).
  const int point_of_event[] = {0, 1, 2, 3, 0, 1, 2, 3};
  for (int event = 5; event <= 12; ++event) {
    script = CalibScript{};
    // Event 5 is result 0, so ending after event 5 means replacing result 1; for event 12 it is
    // result 8.
    script.last = event - 5 + 1;
    EXPECT_EQ(0, HmiTouchCalibrate()) << event;
    EXPECT_EQ(at[point_of_event[event - 5]], black_pixels()) << event;
  }
  hmiOutputConfig_t config{};
  ASSERT_EQ(0, hmiOutputConfigRead(get_display_channel(), &config));
  EXPECT_EQ(100u, config.backlight);
}

TEST_F(CalibrationRun, RunsThroughTheWholeSequenceWithTheBacklightUp) {
  start(8550, true);
  ASSERT_EQ(0, HmiGraphicSetBacklightLevel(30));
  // The script replaces nothing here, so the simulation's own last event ends the run. The
  // backlight set to 30 before it is at 100 afterwards.
  EXPECT_EQ(0, HmiTouchCalibrate());
  EXPECT_EQ(9, script.results);  // 5 .. 13
  hmiOutputConfig_t config{};
  ASSERT_EQ(0, hmiOutputConfigRead(get_display_channel(), &config));
  EXPECT_EQ(100u, config.backlight);
}

TEST_F(CalibrationRun, PointsBeyondTheConfiguredCountBecomeZero) {
  start(8550, true);
  script.points = 2;
  // Four ordinary results are events 5 to 8, and the last of them asks for point 3. Only points 0
  // and 1 are configured, so the mark appears at point 0.
  script.last = 4;  // after PT3: point 3 is not configured
  EXPECT_EQ(0, HmiTouchCalibrate());
  EXPECT_EQ(black_pixels(), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}}));
}

TEST_F(CalibrationRun, OtherEventsAndStatusesEndIt) {
  start(8550, true);
  script.last = 2;
  script.end_event = HMI_TOUCH_EV_DB_OUT_OF_BUF;
  // An unexpected event becomes the general failure, while a bad status, as in the second run, is
  // returned unchanged.
  EXPECT_EQ(HMI_ERR_FAILED, HmiTouchCalibrate());
  // The result count must start at 0 again, or it would already be past the new value of last.
  script = CalibScript{};
  script.last = 1;
  script.end_status = -5;
  EXPECT_EQ(-5, HmiTouchCalibrate());
}

TEST_F(Calibration, NeedsAnOpenChannel) {
  etl.model = 8550;
  ASSERT_EQ(init_hmi(), 0);
  cvbr_errlow(0);
  EXPECT_EQ(HMI_ERR_FAILED, HmiTouchCalibrate());
  EXPECT_EQ(ERR_INVALID_HANDLE, cvbr_error_code);
}

TEST_F(Audio, VolumeIsCappedAndKept) {
  // Without a channel the level is not stored, so the starting value of 50 remains.
  EXPECT_EQ(HMI_ERR_FAILED, HmiAudioSetVolumeLevel(70));  // no channel
  EXPECT_EQ(50, g_HmiCurrentVolumeLevel);
  start(5100, false);
  EXPECT_EQ(0, HmiAudioSetVolumeLevel(150));
  EXPECT_EQ(100, g_HmiCurrentVolumeLevel);
  EXPECT_EQ(0, HmiAudioSetVolumeLevel(100));
  EXPECT_EQ(100, g_HmiCurrentVolumeLevel);
}

TEST_F(Audio, BeepArgumentsBelowSevenAreSoundCodes) {
  EXPECT_EQ(HMI_ERR_FAILED, HmiAudioBeep(4, 0));
  start(5100, false);
  // Indexes 3, 4, 5 are the lengths -239, -238, -237 (click, short, long);
  // 0, 1, 2 the tones -255, -254, -253 (low, midtone, high).
  EXPECT_EQ(0, HmiAudioBeep(3, 0));
  EXPECT_EQ(0, HmiAudioBeep(4, 1));
  EXPECT_EQ(0, HmiAudioBeep(5, 2));
  // Codes the simulation does not sound pass all the same: -254 as a
  // length, 20 and 500.
  EXPECT_EQ(0, HmiAudioBeep(1, 2));
  EXPECT_EQ(0, HmiAudioBeep(20, 500));
  // The sounds made through the wrapper are set aside and the same three made directly on the
  // channel. That both lists are equal also shows that the two calls with unknown codes added
  // nothing.
  const std::vector<std::string> wrapped = windows.beeps;
  windows.beeps.clear();
  const uint32_t h = get_display_channel();
  ASSERT_EQ(0, hmiBeep(h, HMI_BEEP_CLICK, HMI_BEEP_LOW));
  ASSERT_EQ(0, hmiBeep(h, HMI_BEEP_SHORT, HMI_BEEP_MIDTONE));
  ASSERT_EQ(0, hmiBeep(h, HMI_BEEP_LONG, HMI_BEEP_HIGH));
  EXPECT_EQ(windows.beeps, wrapped);
  // The codes are unsigned, so the negative numbers are compared after wrapping to 32 bits.
  EXPECT_EQ(static_cast<uint32_t>(-239), HMI_BEEP_CLICK);
  EXPECT_EQ(static_cast<uint32_t>(-254), HMI_BEEP_MIDTONE);
  EXPECT_EQ(static_cast<uint32_t>(-253), HMI_BEEP_HIGH);
}

TEST_F(ProgressBar, DrawsOnceTheDisplayIsOpen) {
  start(5100, false);
  progress_bar(nullptr);
  // The expected places are worked out from the current resolution, so the checks do not depend on
  // the model's screen size.
  const ProgBarGeometry g = progbar_geometry(g_HmiDisplayResolutionX, g_HmiDisplayResolutionY);
  EXPECT_EQ(1, screen_pixel(g.bar_x, g.bar_y));
  EXPECT_EQ(1, screen_pixel(g.bar_x + g.bar_w - 1, g.bar_y + g.bar_h - 1));
  EXPECT_EQ(0, screen_pixel(g.bar_x - 1, g.bar_y));
  // The middle units are solid but for their first column.
  EXPECT_EQ(1, screen_pixel(g.unit_x(2) + 3, g.unit_y + 2));
  EXPECT_EQ(0, screen_pixel(g.unit_x(2), g.unit_y + 2));
  // The message is drawn above the bar.
  int ink = 0;
  for (int y = 0; y < g.bar_y - 1; ++y)
    for (int x = 0; x < g_HmiDisplayResolutionX; ++x) ink += screen_pixel(x, y);
  // Only the amount of ink is checked, not its shape, so the message's font and wording may
  // change.
  EXPECT_GT(ink, 20);
}

}  // namespace
