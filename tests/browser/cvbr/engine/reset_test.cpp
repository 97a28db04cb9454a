/*
 * Drives the reset entry with queued key presses and checks how far it went: whether the browser
 * may start again, whether the engine is still up and whether the marker file is left. A full
 * reset needs the right code and leaves every later entry answering 0 without effect. A soft
 * reset, started by damaged system pages, shuts the engine down but lets it power on again. The
 * last test checks the message display on its own.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "browser/cvbr/cache_guard.h"
#include "browser/cvbr/engine/cvbr_messages.h"
#include "browser/cvbr/engine/cvbr_tm_entries.h"
#include "tests/browser/cvbr/engine/engine_fixture.h"

class ResetTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    power_on();
  }

  // Digits as raw keys, then enter.
  static std::vector<int> code(const std::string& digits) {
    // The characters' own codes serve as key codes, so "58" becomes 53, 56 and then enter.
    std::vector<int> keys(digits.begin(), digits.end());
    keys.push_back(kRawEnter);
    return keys;
  }

  bool reset_done() const { return Do_Not_Restart_The_Browser == 1; }
  bool marker() const { return std::filesystem::exists(host("cvbr.cfg")); }
};

TEST_F(ResetTest, WrongCodeShowsAMessageAndDoesNotReset) {
  std::vector<int> keys = code("123");
  keys.push_back(kRawEnter);  // acknowledges "Wrong code!"
  press(keys);
  EXPECT_EQ(CvbrReset(nullptr, 0), 0);
  // All keys used up proves that the message really waited: three digits, enter, and one more to
  // acknowledge it.
  EXPECT_EQ(next_key_, keys.size());
  EXPECT_FALSE(reset_done());
  EXPECT_TRUE(cvbr_context.poweron_init);
  EXPECT_TRUE(marker());
}

TEST_F(ResetTest, StopAbandonsTheReset) {
  // The two digits are the start of the right code, so it is the cancel key alone that stops the
  // reset.
  press({'5', '8', kRawCancel});
  EXPECT_EQ(CvbrReset(nullptr, 0), 0);
  EXPECT_FALSE(reset_done());
  EXPECT_TRUE(cvbr_context.poweron_init);
}

TEST_F(ResetTest, DefaultCodeRunsTheFullResetAndTheBrowserStaysDown) {
  std::vector<int> keys = code("583046");
  keys.push_back('1');  // acknowledges "Please restart the terminal"
  press(keys);
  EXPECT_EQ(CvbrReset(nullptr, 0), 0);
  EXPECT_EQ(next_key_, keys.size());
  EXPECT_TRUE(reset_done());
  EXPECT_FALSE(cvbr_context.poweron_init);
  EXPECT_FALSE(marker());
  EXPECT_FALSE(std::filesystem::exists(host("varlib/xv0000000")));  // the store is gone
  // Every entry now answers 0 and does nothing.
  EXPECT_EQ(CvbrPowerOn(), 0);
  EXPECT_FALSE(cvbr_context.poweron_init);
  EXPECT_EQ(CvbrRun(CVBR_EMBEDDED_URI, nullptr, 0, nullptr, 0), 0);
  // Sized to the maximum number of services, although after a reset nothing is expected to be
  // listed.
  cvbr_service_entry list[CVBR_SERVICES_MAX];
  EXPECT_EQ(CvbrServices(list), 0);
  EXPECT_EQ(CvbrRemove(), 0);
  EXPECT_EQ(CvbrReset(nullptr, 0), 0);
}

TEST_F(ResetTest, PinOnResetReplacesTheDefaultCode) {
  set_text("cvbr.pin_on_reset", "77");
  std::vector<int> keys = code("583046");
  keys.push_back(kRawEnter);
  press(keys);
  EXPECT_EQ(CvbrReset(nullptr, 0), 0);
  EXPECT_FALSE(reset_done());

  // The wrong attempt leaves the engine up, so the second one can follow straight on in the same
  // test.
  keys = code("77");
  keys.push_back('1');
  press(keys);
  EXPECT_EQ(CvbrReset(nullptr, 0), 0);
  EXPECT_TRUE(reset_done());
}

TEST_F(ResetTest, TamperedServicePagesArePurgedAndReported) {
  CvbrCacheAttacked("12AB");
  ASSERT_TRUE(cvbr_cache_guard_state().attacked);
  // 99 is a value the call wouldn't give by itself. It is still there afterwards, so for a
  // service's pages rc isn't written, the caller carries on (0), and the error is left pending.
  int rc = 99;
  EXPECT_EQ(check_cache_is_modified(&rc), 0);
  EXPECT_EQ(rc, 99);
  EXPECT_FALSE(cvbr_cache_guard_state().attacked);
  EXPECT_STREQ(cvbr_cache_guard_state().attacked_sid, "");
  EXPECT_EQ(cvbr_err_pending(), CVBR_ERR_CACHE_ATTACKED);
}

TEST_F(ResetTest, TamperedSystemPagesRunTheSoftReset) {
  CvbrCacheAttacked("SYST");
  ASSERT_TRUE(cvbr_cache_guard_state().attacked);
  press({'1'});  // acknowledges the message
  int rc = 99;
  // A result of 1 tells the caller to stop and use rc, which now holds the reset's own 0 in place
  // of 99.
  EXPECT_EQ(check_cache_is_modified(&rc), 1);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(next_key_, 1u);
  EXPECT_FALSE(cvbr_context.poweron_init);  // shut down
  EXPECT_FALSE(reset_done());               // a soft reset lets it start again
  EXPECT_TRUE(marker());
  EXPECT_FALSE(cvbr_cache_guard_state().attacked);
  EXPECT_EQ(CvbrPowerOn(), 0);
}

TEST_F(ResetTest, MessagesAreWrittenLineByLine) {
  ASSERT_EQ(hmi_open(), 0);
  // The result is the number of lines written. An empty message still counts as one, and it wipes
  // what was shown before.
  EXPECT_EQ(disp_mess("Step 1 of 1\nPlease wait"), 2);
  Canvas& c = screen();
  // Ink in the first two text lines, none far below them.
  auto ink = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < c.w; ++x) n += screen_pixel(x, y) != screen_pixel(c.w - 1, c.h - 1) ? 1 : 0;
    return n;
  };
  EXPECT_GT(ink(0, 16), 0);
  EXPECT_GT(ink(16, 32), 0);
  EXPECT_EQ(ink(c.h - 16, c.h), 0);
  EXPECT_EQ(disp_mess(""), 1);
  EXPECT_EQ(ink(0, 16), 0);
  hmi_close();
}
