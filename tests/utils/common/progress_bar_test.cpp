/*
 * Drives the progress bar against a recording display and variables held in maps. Each draw reads
 * the tick count, the message variable and, the first time, the colour depth, then hands a frame
 * to the display and shows it. progress_bar asks for a full draw, while progress_bar_refresh
 * redraws only what is needed. The bar, its display and the variable reader are global, so the
 * fixture resets them around each test.
 */
#include "utils/common/progress_bar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "utils/common/var_text_reader.h"

namespace {

// A display that records what the bar asks it to draw.
struct FakeDisplay {
  uint32_t ticks = 0;
  int depth = 8;
  int draw_result = 0;
  struct Drawn {
    bool full_clear;
    std::string text;  // "<none>" when no message was drawn
    int pos;
    const PatternSet* patterns;
  };
  std::vector<Drawn> drawn;
  int shown = 0;
};

FakeDisplay fake;
std::map<std::string, std::string> system_vars;
std::map<std::string, std::string> service_vars;

// The lambdas capture nothing and reach fake as a global, so SetUp can replace the recorder
// without installing a new display.
const ProgBarDisplay kDisplay{
    [] { return fake.ticks; },
    [] { return fake.depth; },
    [](const ProgBarFrame& f) {
      // The text is copied into a string, so a later change of the bar's buffer cannot alter what
      // was recorded. A null text means that the frame carries no message.
      fake.drawn.push_back({f.full_clear, f.text ? f.text : "<none>", f.pos, f.patterns});
      return fake.draw_result;
    },
    [] {
      ++fake.shown;
      return 0;
    },
};

bool read_var(var_scope_ref where, const char* name, std::span<char> out) {
  const auto& vars = where == var_scope_ref::system ? system_vars : service_vars;
  const auto it = vars.find(name);
  if (it == vars.end()) return false;
  std::strncpy(out.data(), it->second.c_str(), out.size());
  return true;
}

class ProgressBar : public testing::Test {
 protected:
  // Ticks start at 0 with empty variables, and the reset keeps position and text from carrying
  // over from an earlier test.
  void SetUp() override {
    fake = FakeDisplay{};
    system_vars.clear();
    service_vars.clear();
    progbar.reset();
    progbar_set_display(&kDisplay);
    common_set_var_text_reader(read_var);
  }
  void TearDown() override {
    progbar_set_display(nullptr);
    common_set_var_text_reader(nullptr);
    progbar.reset();
  }

  // Draws once per call, each time after the time limit.
  static void refresh_times(int n, const char* var_name = "cvbr.msg.loading") {
    for (int i = 0; i < n; ++i) {
      // Advancing the clock first keeps each call clear of the time limit, so n calls give n
      // draws.
      fake.ticks += PROGBAR_MIN_TICKS;
      progress_bar_refresh(var_name);
    }
  }
};

// The limit is 25 ticks: after the draw at 100, the call at 124 is skipped and the one at 125
// draws. A skipped call does not show anything either.
TEST_F(ProgressBar, RefreshesWithinTheTimeLimitDrawOnce) {
  fake.ticks = 100;
  progress_bar_refresh("cvbr.msg.loading");
  fake.ticks = 124;
  progress_bar_refresh("cvbr.msg.loading");
  EXPECT_EQ(1u, fake.drawn.size());
  fake.ticks = 125;
  progress_bar_refresh("cvbr.msg.loading");
  EXPECT_EQ(2u, fake.drawn.size());
  EXPECT_EQ(2, fake.shown);
}

// The clock stays at 0 between the two calls, yet both draw. Other tests rely on this when they
// call progress_bar repeatedly without advancing the ticks.
TEST_F(ProgressBar, ATickCountOfZeroIsNeverLimited) {
  progress_bar("m");
  progress_bar("m");
  EXPECT_EQ(2u, fake.drawn.size());
}

// An unreadable variable gives the default "Processing ...", whereas an empty one draws no
// message, not even on a full draw. The last step shows that a full draw brings a message back
// after an empty one.
TEST_F(ProgressBar, MessageIsDrawnWhenItChangesOrOnAFullDraw) {
  system_vars["cvbr.msg.loading"] = "Loading";
  fake.ticks = 100;
  progress_bar("cvbr.msg.loading");
  refresh_times(1);
  system_vars["cvbr.msg.loading"] = "Compiling";
  refresh_times(1);
  system_vars.erase("cvbr.msg.loading");
  refresh_times(1);
  system_vars["cvbr.msg.loading"] = "";
  refresh_times(1);
  fake.ticks += PROGBAR_MIN_TICKS;
  progress_bar("cvbr.msg.loading");
  system_vars["cvbr.msg.loading"] = "Processing ...";
  fake.ticks += PROGBAR_MIN_TICKS;
  progress_bar("cvbr.msg.loading");

  const std::vector<std::pair<bool, std::string>> expected = {
      {true, "Loading"}, {false, "<none>"}, {false, "Compiling"},     {false, "Processing ..."},
      {false, "<none>"}, {true, "<none>"},  {true, "Processing ..."},
  };
  // Fatal, because the loop indexes both lists by the size of expected.
  ASSERT_EQ(expected.size(), fake.drawn.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].first, fake.drawn[i].full_clear) << i;
    EXPECT_EQ(expected[i].second, fake.drawn[i].text) << i;
  }
}

// The comparison must use the shortened text. Comparing the 40 characters read with the 31 kept
// would find a change each time and redraw the message on each refresh.
TEST_F(ProgressBar, LongMessagesAreKeptTo31Characters) {
  system_vars["m"] = std::string(40, 'x');
  fake.ticks = 100;
  progress_bar("m");
  refresh_times(1, "m");
  ASSERT_EQ(2u, fake.drawn.size());
  EXPECT_EQ(std::string(31, 'x'), fake.drawn[0].text);
  EXPECT_EQ("<none>", fake.drawn[1].text);  // unchanged, though longer than what is kept
}

// The position turns at 0 and 8 without repeating either end, so a full round takes 16 draws and
// the 17th is at 0 again.
TEST_F(ProgressBar, BlockMovesToAndFro) {
  fake.ticks = 100;
  refresh_times(20);
  std::vector<int> positions;
  for (const auto& d : fake.drawn) positions.push_back(d.pos);
  const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3};
  EXPECT_EQ(expected, positions);
}

TEST_F(ProgressBar, PatternSetFollowsTheDepthOfTheFirstDraw) {
  struct Case {
    int depth;
    const PatternSet* expected;
  };
  for (const Case& c : {Case{1, &kProgBarPatterns1Bit}, Case{24, &kProgBarPatterns24Bit},
                        Case{8, &kProgBarPatternsOther}, Case{4, &kProgBarPatternsOther}}) {
    // Forgets the pattern set chosen for the previous depth; without this the first choice would
    // hold for all cases.
    progbar.reset();
    fake.drawn.clear();
    fake.depth = c.depth;
    progress_bar("m");
    fake.depth = 1;  // chosen once
    progress_bar("m");
    ASSERT_EQ(2u, fake.drawn.size());
    EXPECT_EQ(c.expected, fake.drawn[0].patterns) << c.depth;
    EXPECT_EQ(c.expected, fake.drawn[1].patterns) << c.depth;
  }
  EXPECT_EQ(1, kProgBarPatterns1Bit.left.color_at(3, 2));  // second row, third column
  EXPECT_EQ(0x25, kProgBarPatternsOther.left.color_at(4, 2));
}

// A failed draw neither moves the block nor shows the display. The second call still tries again,
// so a passing failure does not disable the bar for good.
TEST_F(ProgressBar, FailedDrawingStopsTheBar) {
  fake.draw_result = -5;
  fake.ticks = 100;
  refresh_times(2);
  EXPECT_EQ(2u, fake.drawn.size());
  EXPECT_EQ(0, fake.drawn[1].pos);
  EXPECT_EQ(0, fake.shown);
}

// Only the "no" draw is missing from the count: both "yes" and an absent variable leave messages
// on.
TEST_F(ProgressBar, ServiceCanTurnMessagesOff) {
  service_vars["cvbr.msg.enable"] = "no";
  progress_bar("m");
  EXPECT_TRUE(fake.drawn.empty());
  service_vars["cvbr.msg.enable"] = "yes";
  progress_bar("m");
  service_vars.erase("cvbr.msg.enable");
  progress_bar("m");
  EXPECT_EQ(2u, fake.drawn.size());
}

// The position and the initial text stay untouched, so a display installed later starts from a
// fresh bar.
TEST_F(ProgressBar, NothingHappensWithoutADisplay) {
  progbar_set_display(nullptr);
  progress_bar("m");
  EXPECT_EQ(0, progbar.pos);
  EXPECT_STREQ("Init", progbar.text);
}

// Units are 8 pixels apart and start one pixel inside the left edge of the bar, so unit 13 is at
// 64 + 104 = 168.
TEST(ProgressBarGeometry, CentredOnTheDisplay) {
  const ProgBarGeometry g = progbar_geometry(240, 320);
  EXPECT_EQ(63, g.bar_x);
  EXPECT_EQ(161, g.bar_y);
  EXPECT_EQ(115, g.bar_w);
  EXPECT_EQ(9, g.bar_h);
  EXPECT_EQ(64, g.unit_x(0));
  EXPECT_EQ(64 + 8 * 13, g.unit_x(13));
  EXPECT_EQ(163, g.unit_y);
  // A 10-pixel message: band of 11 rows ending 4 rows above the bar.
  EXPECT_EQ(146, g.band_y(10));
  EXPECT_EQ(157, g.band_y(10) + g.band_h(10));
  EXPECT_EQ(146, g.text_y(10));
}

}  // namespace
