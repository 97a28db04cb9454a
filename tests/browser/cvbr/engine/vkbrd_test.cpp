// The on-screen keyboard: configurations by model, opening, the widget's
// hit test, layouts, languages and label placement.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browser/cvbr/engine/kbrd_widget.h"
#include "browser/cvbr/engine/vkbrd.h"
#include "platforms/terminal/terminfo/terminal_info.h"

namespace {

// Puts another model number into the global terminal_info for the length of a scope. The
// destructor closes the keyboard before it restores the number, so a keyboard opened under the
// test's model does not outlive it.
struct ModelGuard {
  explicit ModelGuard(const char* model) {
    std::memcpy(saved, terminal_info.model_number, sizeof saved);
    std::memset(terminal_info.model_number, 0, sizeof terminal_info.model_number);
    // Copies at most one byte less than the array, which was just zeroed: the number stays
    // terminated, and a shorter one keeps no digits of the model before it.
    std::memcpy(terminal_info.model_number, model, strnlen(model, sizeof terminal_info.model_number - 1));
  }
  ~ModelGuard() {
    vkbrd_close();
    std::memcpy(terminal_info.model_number, saved, sizeof saved);
  }
  char saved[sizeof terminal_info.model_number];
};

TEST(VkbrdConfig, ModelsPickTheirBitmapsAndOrigins) {
  struct Case {
    const char* model;
    const char* skin;
    const char* edit;
    int16_t kx, ky;
  };
  const Case cases[] = {
      {"6550", "m240k160.bmp", "m240e160.bmp", 0, 80},   {"8550", "c240k240.bmp", "c240e240.bmp", 0, 88},
      {"IWL280", "c240k240.bmp", "c240e240.bmp", 0, 88}, {"6770", "c320k2XX.bmp", "c320e234.bmp", 0, 120},
      {"6780", "c320k2XX.bmp", "c320e234.bmp", 0, 120},  {"6580", "c320k2XX.bmp", "c320e220.bmp", 0, 106},
      {"ISC350", "c640k4XX.bmp", "c640e4XX.bmp", 0, 105}, {"IWL350", "c320k4XX.bmp", "c320e4XX.bmp", 0, 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    const vkbrd_descr* d = vkbrd_config_of(c.model);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->config->kbrd_skin_path, c.skin);
    EXPECT_STREQ(d->fpm_config->edit_area_path, c.edit);
    EXPECT_EQ(d->fpm_config->kbrd.x, c.kx);
    EXPECT_EQ(d->fpm_config->kbrd.y, c.ky);
  }
  // Compares addresses: both models must share one configuration object, although their editing
  // bitmaps and keyboard origins (y 120 and 106) differ.
  EXPECT_EQ(vkbrd_config_of("6770")->config, vkbrd_config_of("6580")->config);
  EXPECT_EQ(vkbrd_config_of("5100"), nullptr);
  EXPECT_EQ(vkbrd_config_of(""), nullptr);
}

TEST(VkbrdConfig, EveryKeyLiesInsideItsSkinWithoutOverlap) {
  for (const vkbrd_skin& skin : vkbrd_skins) {
    SCOPED_TRACE(skin.name);
    const vkbrd_key_rects& keys = *skin.keys;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const rect& r = keys[i];
      EXPECT_GT(r.w, 0);
      EXPECT_GT(r.h, 0);
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.x + r.w, skin.width);
      EXPECT_LE(r.y + r.h, skin.height);
      for (std::size_t j = i + 1; j < keys.size(); ++j) {
        const rect& o = keys[j];
        // Two rectangles overlap when each starts before the other ends, on both axes. The
        // comparisons are strict, so neighbours may share an edge: a key at x 0, 24 wide, does not
        // collide with one at x 24.
        EXPECT_FALSE(r.x < o.x + o.w && o.x < r.x + r.w && r.y < o.y + o.h && o.y < r.y + r.h) << i << " " << j;
      }
    }
  }
}

// An unknown model is not an error: the opening answers 0, so a caller learns only from
// vkbrd_is_active that there is no keyboard.
TEST(VkbrdInit, UnknownModelOpensNothing) {
  ModelGuard m("5100");
  char title[] = "Name";
  char text[] = "abc";
  EXPECT_EQ(vkbrd_init(title, text), 0);
  EXPECT_EQ(vkbrd_is_active(), 0);
}

// The model has a configuration here, so the opening gets past the lookup and fails later, this
// test having set up no display. Running the keyboard afterwards must give an error at once
// instead of waiting for input.
TEST(VkbrdInit, FailedOpeningLeavesNoKeyboard) {
  ModelGuard m("6550");
  char title[] = "Name";
  char text[] = "abc";
  EXPECT_EQ(vkbrd_init(title, text), -33810);
  EXPECT_EQ(vkbrd_is_active(), 0);
  EXPECT_LT(vkbrd_run(), 0);
}

// A widget put together by hand, so that focus() and the layout switching run without a display.
// Caps, alternate and language state carry over from touch to touch within a test; each test
// starts with a new widget.
struct WidgetFixture : ::testing::Test {
  WidgetFixture() {
    w.config = vkbrd_config_of("8550")->config;
    kbrd_select_languages(&w, "english;french");
    w.keys.resize(vkbrd_max);
    // Entry i must describe key i, since the tests index w.keys and the rectangles with the same
    // key constants.
    for (int i = 0; i < vkbrd_max; ++i) w.keys[static_cast<std::size_t>(i)] = {key_type_of(i), static_cast<vkbrd_key_indx>(i), 0, 0};
  }
  // Touches the top left corner of the key, moved by dx and dy; an offset as large as the key
  // lands on its neighbour. The coordinates are those of the skin, without the keyboard's origin
  // on the screen.
  key_focus_res touch_key(int index, int dx = 0, int dy = 0) {
    const rect& r = (*w.config->keys)[static_cast<std::size_t>(index)];
    key_focus_res res;
    (void)focus(&w, static_cast<int16_t>(r.x + dx), static_cast<int16_t>(r.y + dy), &res);
    return res;
  }
  kbrd_widget w;
};

TEST_F(WidgetFixture, ControlKeysGiveTheirCodes) {
  const std::pair<int, int> cases[] = {
      {vkbrd_prev, 130}, {vkbrd_bs, 137}, {vkbrd_next, 129}, {vkbrd_enter, 138}, {vkbrd_cancel, 136}};
  for (const auto& [key, code] : cases) {
    const key_focus_res r = touch_key(key);
    EXPECT_EQ(r.type, FOCUS_KEY_CODE);
    EXPECT_EQ(r.data, code);
    EXPECT_EQ(w.focused, &w.keys[static_cast<std::size_t>(key)]);
  }
  // The loop touched vkbrd_prev first and vkbrd_cancel last, so a new touch must have taken the
  // selection from the earlier key.
  EXPECT_EQ(w.keys[vkbrd_prev].selected, 0);
  EXPECT_EQ(w.keys[vkbrd_cancel].selected, 1);
}

TEST_F(WidgetFixture, HitTestExcludesRightAndBottomEdges) {
  const rect& q = (*w.config->keys)[vkbrd_q];
  EXPECT_EQ(touch_key(vkbrd_q, q.w - 1, q.h - 1).data, 'q');
  EXPECT_EQ(touch_key(vkbrd_q, q.w, 0).data, 'w');  // the right edge belongs to the next key
  EXPECT_EQ(touch_key(vkbrd_q, 0, q.h).data, 'a');   // the bottom edge to the key below
  key_focus_res res;
  EXPECT_EQ(focus(&w, -1, 0, &res), 0);
  EXPECT_EQ(res.type, FOCUS_NOTHING);
  EXPECT_EQ(focus(&w, 1000, 1000, &res), 0);
}

TEST_F(WidgetFixture, ShiftOnceGivesOneCapitalTwiceLocks) {
  touch_key(vkbrd_shift);
  EXPECT_EQ(w.layout_indx, 1);
  EXPECT_EQ(touch_key(vkbrd_a).data, 'A');
  EXPECT_EQ(touch_key(vkbrd_a).data, 'a');
  // The single shift was used up by the 'A', so these two touches count from the unshifted state.
  // The lock then outlasts characters, and a third touch releases it.
  touch_key(vkbrd_shift);
  touch_key(vkbrd_shift);
  EXPECT_EQ(w.caps_state, CAPS_LOCKED);
  EXPECT_EQ(touch_key(vkbrd_a).data, 'A');
  EXPECT_EQ(touch_key(vkbrd_b).data, 'B');
  touch_key(vkbrd_shift);
  EXPECT_EQ(touch_key(vkbrd_a).data, 'a');
  EXPECT_EQ(touch_key(vkbrd_space).data, ' ');
}

TEST_F(WidgetFixture, AltWrapsPerLanguageAndLayoutIndexFollows) {
  touch_key(vkbrd_alt);
  // The layout index is the caps bit plus twice the alternate index: 0 + 2 * 1 here.
  EXPECT_EQ(w.layout_indx, 2);
  EXPECT_EQ(touch_key(vkbrd_1).data, '~');
  EXPECT_EQ(w.alt_indx, 0);  // a character drops the alternate layout
  touch_key(vkbrd_alt);
  touch_key(vkbrd_alt);
  EXPECT_EQ(w.alt_indx, 0);  // English wraps after 1
  touch_key(vkbrd_lng);
  EXPECT_EQ(w.lang_indx, LANG_FR);
  touch_key(vkbrd_shift);
  touch_key(vkbrd_alt);
  touch_key(vkbrd_alt);
  EXPECT_EQ(w.alt_indx, 2);
  EXPECT_EQ(w.layout_indx, 1 + 2 * 2);
  // A character also resets the alternate index, so the three touches that follow count 1, 2, 0.
  EXPECT_EQ(touch_key(vkbrd_q).data, 0xC4);  // French 'a' key, caps, second alternate
  touch_key(vkbrd_alt);
  touch_key(vkbrd_alt);
  touch_key(vkbrd_alt);
  EXPECT_EQ(w.alt_indx, 0);  // French wraps after 2
  touch_key(vkbrd_lng);
  EXPECT_EQ(w.lang_indx, LANG_ENGL);
}

TEST_F(WidgetFixture, BlankLayoutCharacterIsIgnored) {
  touch_key(vkbrd_alt);
  const key_focus_res r = touch_key(vkbrd_9);  // "9(" has no alternate
  EXPECT_EQ(r.type, FOCUS_NOTHING);
}

TEST(KbrdLanguages, SelectionByName) {
  struct Case {
    const char* list;
    int current;
    std::array<uint8_t, 3> enabled;
  };
  // Names match whole, "fr" as well as "french", but not "frenchy". The current language follows
  // the first name of the list: "x;spanish" enables Spanish yet stays on English, which is then
  // current without being enabled.
  const Case cases[] = {
      {"klingon", LANG_ENGL, {0, 0, 0}},   {"fr;sp", LANG_FR, {0, 1, 1}}, {"x;spanish", LANG_ENGL, {0, 0, 1}},
      {"english", LANG_ENGL, {1, 0, 0}},  {"frenchy", LANG_ENGL, {0, 0, 0}}, {"", LANG_ENGL, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    kbrd_widget w;
    kbrd_select_languages(&w, c.list);
    EXPECT_EQ(w.lang_indx, c.current);
    EXPECT_EQ(w.lang, vkbrd_lang_list[static_cast<std::size_t>(c.current)].config);
    EXPECT_EQ(w.lang_enabled, c.enabled);
  }
}

TEST(KbrdLanguages, LanguageKeyWithNoneEnabledKeepsTheCurrent) {
  kbrd_widget w;
  kbrd_select_languages(&w, "unknown");
  w.caps_state = CAPS_LOCKED;
  // The language key resets caps and layout even when there is no language to change to.
  switch_layout(&w, vkbrd_lng);
  EXPECT_EQ(w.lang_indx, LANG_ENGL);
  EXPECT_EQ(w.caps_state, CAPS_OFF);
  EXPECT_EQ(w.layout_indx, 0);
}

TEST(KbrdLanguages, TablesHoldTheirCharacters) {
  const lang_config& en = *vkbrd_lang_list[LANG_ENGL].config;
  const lang_config& sp = *vkbrd_lang_list[LANG_SP].config;
  EXPECT_EQ(en.alt_max, 1);
  EXPECT_EQ(sp.alt_max, 2);
  // The last argument is a layout index: 1 is caps, 2 the first alternate without caps.
  EXPECT_EQ(get_key_char(en, vkbrd_slash, 2), '\\');
  EXPECT_EQ(get_key_char(en, vkbrd_2, 1), '"');
  // Characters above 0x7F must come back as positive numbers, because -1 means that the key has no
  // character.
  EXPECT_EQ(get_key_char(sp, vkbrd_semicolon, 0), 0xF1);
  EXPECT_EQ(get_key_char(sp, vkbrd_slash, 1), 0xC7);
  EXPECT_EQ(get_key_char(en, vkbrd_prev, 0), -1);
  EXPECT_STREQ(en.keys[vkbrd_lng].layouts, "En");
  EXPECT_EQ(en.keys[vkbrd_shift].mode, VKBRD_REND_MODE_LABELS);
}

TEST(KbrdRects, LabelPlacement) {
  const rect key{10, 20, 30, 20};
  // (30 - 7) / 2 is 11.5, rounded down to 11.
  const rect c = centre_rect(key, 7, 5);
  EXPECT_EQ(c.x, 10 + 11);
  EXPECT_EQ(c.y, 20 + 7);
  const auto h = hor_arrange_rects(key, {0, 0, 6, 10}, {0, 0, 8, 4});
  EXPECT_EQ(h[0].x, 10 + 7);  // group 16 wide
  EXPECT_EQ(h[1].x, 10 + 7 + 6 + 2);
  EXPECT_EQ(h[0].y, 25);
  EXPECT_EQ(h[1].y, 28);
  // Stacked labels have no gap: 10 + 4 high leaves 6, so the first starts 3 below the key's top.
  // Each is centred across on its own.
  const auto v = vert_arrange_rects(key, {0, 0, 6, 10}, {0, 0, 8, 4});
  EXPECT_EQ(v[0].y, 23);
  EXPECT_EQ(v[1].y, 33);
  EXPECT_EQ(v[0].x, 21 + 1);
  EXPECT_EQ(v[1].x, 21);
  // The group is 6 + 2 + 4 = 12 wide, which leaves 9 at each side; the third label goes under the
  // second.
  const auto t = arrange_three_rects(key, {0, 0, 6, 6}, {0, 0, 4, 5}, {0, 0, 4, 5});
  EXPECT_EQ(t[0].x, 10 + 9);
  EXPECT_EQ(t[1].x, 10 + 9 + 8);
  EXPECT_EQ(t[2].x, t[1].x);
  EXPECT_EQ(t[2].y, t[1].y + 5);
  const rect big = centre_rect(key, 33, 20);
  // 30 - 33 is -3, and its half must go down to -2; plain integer division would give -1.
  EXPECT_EQ(big.x, 10 - 2);  // rounded down when wider than the key
}

}  // namespace
