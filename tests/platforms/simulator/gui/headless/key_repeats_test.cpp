#include <gtest/gtest.h>

#include <vector>

#include "platforms/simulator/gui/key_repeats.h"

namespace {

// What the window system delivers: a press (flagged: the toolkit took it for
// a repeat), a release, the keyboard going to another program.
enum class Ev { press, flagged_press, release, away };

struct Step {
  Ev ev;
  std::uint32_t key;
};

// The verdict on each press, in order: true for a repeat.
std::vector<bool> verdicts(bool presses_only, const std::vector<Step>& steps) {
  KeyRepeats repeats(presses_only);
  std::vector<bool> out;
  for (const Step& s : steps) {
    switch (s.ev) {
      case Ev::press:
      case Ev::flagged_press:
        out.push_back(repeats.pressed(s.key, s.ev == Ev::flagged_press));
        break;
      case Ev::release:
        repeats.released(s.key);
        break;
      case Ev::away:
        repeats.forget();
        break;
    }
  }
  return out;
}

constexpr std::uint32_t kOne = 10, kZero = 19;

TEST(KeyRepeats, EachPressIsJudgedAsAKeypadWouldCountIt) {
  const struct {
    const char* what;
    bool presses_only;
    std::vector<Step> steps;
    std::vector<bool> repeats;
  } cases[] = {
      // X11 repeats a held key by presses alone and releases it once.
      {"held, let go, pressed again", true,
       {{Ev::press, kOne}, {Ev::press, kOne}, {Ev::press, kOne}, {Ev::release, kOne}, {Ev::press, kOne}},
       {false, true, true, false}},
      // "1000" typed faster than the toolkit tells from a repeat: its flag
      // is not read there.
      {"typed again at once", true,
       {{Ev::press, kOne}, {Ev::release, kOne}, {Ev::press, kZero}, {Ev::release, kZero},
        {Ev::flagged_press, kZero}, {Ev::release, kZero}, {Ev::flagged_press, kZero}},
       {false, false, false, false}},
      {"another key held beside", true,
       {{Ev::press, kOne}, {Ev::press, kZero}, {Ev::press, kOne}, {Ev::release, kZero}, {Ev::press, kZero}},
       {false, false, true, false}},
      // Released in another program's window: the next press is new.
      {"let go elsewhere", true, {{Ev::press, kOne}, {Ev::away, 0}, {Ev::press, kOne}}, {false, false}},
      // Elsewhere the flag is all there is.
      {"flagged", false,
       {{Ev::press, kOne}, {Ev::flagged_press, kOne}, {Ev::release, kOne}, {Ev::press, kOne}, {Ev::press, kOne}},
       {false, true, false, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(verdicts(c.presses_only, c.steps), c.repeats) << c.what;
}

}  // namespace
