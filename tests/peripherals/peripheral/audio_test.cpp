/*
 * Checks how the audio module turns text variables into sounds, and which keys count as system
 * keys. The variables live in a map that fake_reader serves to the module, and audio_glob holds
 * the number of sounds played and the last length and tone. The key test sets flags and a page
 * list, then asks handle_sys_key about single keys.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "peripherals/audio/audio.h"
#include "peripherals/keypad/keypad.h"
#include "peripherals/peripheral/sys_keys.h"
#include "platforms/terminal/hmiopt/hmi_audio.h"
#include "tests/peripherals/peripheral/periph_fixture.h"
#include "utils/common/var_text_reader.h"

namespace {

std::map<std::string, std::string>& vars() {
  static std::map<std::string, std::string> v;
  return v;
}

bool fake_reader(var_scope_ref, const char* name, std::span<char> out) {
  const auto it = vars().find(name);
  // The terminator needs room too: "on" takes 3 bytes, so a buffer of 2 is refused just like an
  // unset name.
  if (it == vars().end() || out.size() <= it->second.size()) return false;
  std::memcpy(out.data(), it->second.c_str(), it->second.size() + 1);
  return true;
}

}  // namespace

class AudioTest : public PeripheralTest {
 protected:
  void SetUp() override {
    PeripheralTest::SetUp();
    // The map is static and outlives each test.
    vars().clear();
    common_set_var_text_reader(fake_reader);
    terminal(kmap15, false);
  }
};

TEST_F(AudioTest, MuteOnPlaysNothing) {
  for (const char* mute : {"on", "ON", "On"}) {
    vars()["audio.mute"] = mute;
    audio_sound(CARD_SWIPE);
    EXPECT_EQ(audio_glob.played, 0) << mute;
  }
  vars()["audio.mute"] = "off";
  audio_beep("long;midtone");
  EXPECT_EQ(audio_glob.played, 1);
  EXPECT_EQ(audio_glob.last_length, 5);
  EXPECT_EQ(audio_glob.last_tone, 1);
}

TEST_F(AudioTest, EventSoundsFromTheirVariables) {
  audio_sound(CARD_SWIPE);  // unset
  EXPECT_EQ(audio_glob.last_beep, "click;high");
  EXPECT_EQ(audio_glob.last_length, 3);
  EXPECT_EQ(audio_glob.last_tone, 2);
  vars()["audio.swipe"] = "short;low";
  vars()["audio.volume"] = "80";
  audio_sound(CARD_SWIPE);
  EXPECT_EQ(audio_glob.last_length, 4);
  EXPECT_EQ(audio_glob.last_tone, 0);
  EXPECT_EQ(g_HmiCurrentVolumeLevel, 80);
  // Unknown text gives length 3 and tone 0; the 4 left by the sound before shows that the length
  // is set anew.
  audio_beep("beep");  // unknown text
  EXPECT_EQ(audio_glob.last_length, 3);
  EXPECT_EQ(audio_glob.last_tone, 0);
}

TEST_F(AudioTest, SystemKeysByFlagsAndThePagesList) {
  struct Case {
    std::uint8_t flags;
    bool page_list;
    int key;
    int system;
  } cases[] = {
      {SYS_KEY_MENU, false, KEY_MENU, 1}, {SYS_KEY_CANCEL, false, KEY_MENU, 0},
      {SYS_KEY_CANCEL, false, KEY_CANCEL, 1}, {SYS_KEY_MENU, false, KEY_CANCEL, 0},
      {0xFF, true, KEY_LFEED, 0}, {0, true, 49, 1}, {0, false, 49, 0}, {0, true, 50, 0},
  };
  list_head page;
  sys_key_in_variants.install([](const list_head*, int key) { return key == 49; });
  for (const Case& c : cases) {
    // Key 49 counts only with a page given, and KEY_LFEED does not count even with all flags set.
    key_sys_list_set(c.flags, c.page_list ? &page : nullptr);
    EXPECT_EQ(handle_sys_key(c.key), c.system) << c.key;
    // The last key is kept whether or not it was a system key.
    EXPECT_EQ(key_sys_get(), c.key);
  }
  sys_key_in_variants.install(nullptr);
  key_sys_list_set(SYS_KEY_MENU | SYS_KEY_CANCEL, &page);
  // Leaves only the flag passed in: KEY_MENU stops counting, KEY_CANCEL still does.
  key_sys_list_reset(SYS_KEY_CANCEL);
  EXPECT_EQ(handle_sys_key(KEY_MENU), 0);
  EXPECT_EQ(handle_sys_key(KEY_CANCEL), 1);
  EXPECT_EQ(handle_sys_key(49), 0);
}
