/*
 * Exercises the multi-tap editor: which characters a key offers, how repeated presses cycle
 * through them, and when the pending character is accepted. A `Field` bundles an input, its key
 * table and the edit context, and feeds key codes to `FpmInput` one by one. Tests then compare the
 * raw text, the cursor position and `blink_count`, which is above 0 while a character is pending.
 * Pauses are simulated with tick codes, so no real time passes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/cvbr/engine/fpm.h"
#include "browser/cvbr/engine/fpm_edit.h"
#include "browser/cvbr/engine/fpm_keymate.h"
#include "browser/rnm/rnm_focus.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "tests/support/power_cycle.h"

namespace {

constexpr int kTick = FPM_KEY_TICK;

// An input of `type` being edited with `table`, empty.
struct Field {
  // The edit context points at the input and the table beside it, so a Field must stay where it
  // was built: a copy would still point into the original.
  rnm_input input;
  fpm_key_table table;
  fpm_cx fpm;

  Field(InputType in_type, uint8_t var_type, const char* format, int keypad = 0,
        language_id lang = LANG_ENGL) {
    input.type = in_type;
    table = fpm_build_key_table(keypad, lang);
    fpm.input = &input;
    fpm.type = var_type;
    fpm.format = format;
    fpm.lang_table = &table;
    // A format that starts with "-" makes the field signed, which changes what "." and the double
    // zero do. The context is cleared last, once everything it refers to is in place.
    fpm.sign = format[0] == '-' ? 1 : 0;
    EXPECT_EQ(fpm_clear_field(&fpm), 0);
  }

  // A failed ASSERT only leaves this helper, not the test that called it, so the checks after it
  // still run.
  void keys(const std::vector<int>& codes, int phone_like = 1) {
    for (int code : codes) ASSERT_EQ(FpmInput(&fpm, code, nullptr, phone_like), 0) << code;
  }
  void press(char key, int times) { keys(std::vector<int>(static_cast<std::size_t>(times), key)); }
  std::string raw() const { return fpm.input_buf; }
};

// The terminal's key mapping is global and one test changes it, so the state is reset both before
// and after each test.
class MultitapTest : public ::testing::Test {
 protected:
  void SetUp() override { zuk_test::power_cycle(); }
  void TearDown() override { zuk_test::power_cycle(); }
};

TEST_F(MultitapTest, KeypadTypeFollowsTheKeyMapping) {
  struct Case {
    int keymap;
    int type;
  };
  const Case cases[] = {{kmap15, 0},          {kmap15_3function, 0}, {kmap15_2function_1scroll, 0},
                        {kmap15_4lateral, 0}, {kmap_isc, 2},         {kmapNONE, 1},
                        {kmap_eftsmart, 1},   {kmap_eft930, 1},      {kmap_ict, 1},
                        {kmap_iwl, 1}};
  for (const Case& c : cases) EXPECT_EQ(fpm_keypad_type(c.keymap), c.type) << c.keymap;
}

// A list starts with the digit, then has each letter as capital and small, then the accented
// letters of the language. Type 0 keeps punctuation on "1" and has nothing on ".". The other types
// put Q and Z on "1", so "7" loses Q and "9" loses Z.
TEST_F(MultitapTest, KeyTables) {
  struct Case {
    int keypad;
    language_id lang;
    char key;
    std::string chars;
  };
  const Case cases[] = {
      {0, LANG_ENGL, '0', "0 "},
      {1, LANG_ENGL, '0', "0- "},
      {2, LANG_ENGL, '0', "0- .,?!@'_():;&/%*#+<=>\"$`^\xA8\xA4\xB0"},
      {0, LANG_ENGL, '1', "1.,?!@'-_():;&/%*#+<=>\"$`^\xA8\xA4\xB0"},
      {1, LANG_ENGL, '1', "1QqZz"},
      {2, LANG_ENGL, '1', "1QqZz"},
      {0, LANG_ENGL, '7', "7PpQqRrSs"},
      {1, LANG_ENGL, '7', "7PpRrSs"},
      {0, LANG_ENGL, '9', "9WwXxYyZz"},
      {2, LANG_ENGL, '9', "9WwXxYy"},
      {0, LANG_ENGL, '.', ""},
      {1, LANG_ENGL, '.', ".,?!@'-_():;&/%*#+<=>\"$`^\xA8\xA4\xB0"},
      {0, LANG_ENGL, '5', "5JjKkLl"},
      {0, LANG_FR, '2', "2AaBbCc\xE0\xC4\xE4\xC2\xE2\xE7"},
      {0, LANG_FR, '3', "3DdEeFf\xE9\xE8\xCB\xEB\xCA\xEA"},
      {1, LANG_FR, '4', "4GgHhIi\xCF\xEF\xCE\xEE"},
      {0, LANG_FR, '6', "6MmNnOo\xD6\xF6\xD4\xF4"},
      {0, LANG_FR, '8', "8TtUuVv\xF9\xDC\xFC\xDB\xFB"},
      {0, LANG_SP, '2', "2AaBbCc\xC1\xE1\xC2\xE2\xC7\xE7"},
      {2, LANG_SP, '3', "3DdEeFf\xC9\xE9\xCA\xEA"},
      {0, LANG_SP, '4', "4GgHhIi\xCD\xED\xCE\xEE"},
      {0, LANG_SP, '6', "6MmNnOo\xD3\xF3\xD4\xF4\xD1\xF1"},
      {0, LANG_SP, '8', "8TtUuVv\xDA\xFA\xDB\xFB"},
      {0, LANG_FR, '5', "5JjKkLl"},
      {0, LANG_SP, '9', "9WwXxYyZz"},
  };
  for (const Case& c : cases) {
    const fpm_key_table t = fpm_build_key_table(c.keypad, c.lang);
    const std::string* chars = fpm_key_chars(t, c.key);
    // A key without characters, such as "." on type 0, still has a list, an empty one.
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(*chars, c.chars) << c.keypad << " " << c.lang << " " << c.key;
  }
}

TEST_F(MultitapTest, NextCharacterWrapsAndMatches) {
  const fpm_key_table t = fpm_build_key_table(0, LANG_ENGL);
  // The next character comes from the position of the current one in the key's list; after the
  // last, "s", it wraps to "7". A character that is not on the key, or a key with no list, gives
  // 0.
  EXPECT_EQ(input_next_character_text(t, '7', '7'), 'P');
  EXPECT_EQ(input_next_character_text(t, 's', '7'), '7');
  EXPECT_EQ(input_next_character_text(t, 'a', '7'), 0);
  EXPECT_EQ(input_next_character_text(t, 'a', 'x'), 0);
  EXPECT_TRUE(input_match_character(t, 'Q', '7'));
  EXPECT_FALSE(input_match_character(t, 'Q', '8'));
  EXPECT_FALSE(input_match_character(t, '.', '.'));
}

TEST_F(MultitapTest, TableFollowsTheTerminalAndLanguage) {
  fpm_cx fpm;
  terminal_info.keymap = kmap15;
  ASSERT_EQ(input_build_lang(&fpm, LANG_ENGL), 0);
  ASSERT_NE(fpm.lang_table, nullptr);
  EXPECT_EQ((*fpm.lang_table)[7], "7PpQqRrSs");
  ASSERT_EQ(input_build_lang(&fpm, LANG_FR), 0);
  EXPECT_EQ((*fpm.lang_table)[2], "2AaBbCc\xE0\xC4\xE4\xC2\xE2\xE7");
  // Only the key mapping changes here while the language stays French: "7" loses its Q because
  // this terminal has keypad type 1.
  terminal_info.keymap = kmap_ict;
  ASSERT_EQ(input_build_lang(&fpm, LANG_FR), 0);
  EXPECT_EQ((*fpm.lang_table)[7], "7PpRrSs");
}

TEST_F(MultitapTest, CyclingOnTypeZero) {
  struct Case {
    char key;
    int presses;
    std::string text;
  };
  // Press n gives the n-th character of the list. "7PpQqRrSs" has nine, so the ninth press gives
  // "s" and the tenth starts again at "7". An empty list gives nothing however often its key is
  // pressed.
  const Case cases[] = {{'7', 1, "7"}, {'7', 2, "P"},  {'7', 4, "Q"}, {'7', 5, "q"},
                        {'7', 9, "s"}, {'7', 10, "7"}, {'9', 9, "z"}, {'2', 3, "a"},
                        {'0', 2, " "}, {'.', 3, ""},   {'1', 2, "."}};
  for (const Case& c : cases) {
    Field f(INP_TEXT, TML_VAR_STRING, "c*");
    f.press(c.key, c.presses);
    EXPECT_EQ(f.raw(), c.text) << c.key << " x" << c.presses;
  }
}

TEST_F(MultitapTest, CyclingOnOtherKeypadsAndLanguages) {
  struct Case {
    int keypad;
    language_id lang;
    char key;
    int presses;
    std::string text;
  };
  // Accented letters follow the plain ones: the Spanish "6" has 7 plain and 6 accented characters,
  // so press 13 reaches the last and press 14 wraps to the digit.
  const Case cases[] = {
      {1, LANG_ENGL, '.', 1, "."},  {1, LANG_ENGL, '.', 3, "?"},   {2, LANG_ENGL, '.', 2, ","},
      {1, LANG_ENGL, '7', 4, "R"},  {2, LANG_ENGL, '1', 2, "Q"},   {2, LANG_ENGL, '0', 3, " "},
      {0, LANG_FR, '2', 8, "\xE0"}, {0, LANG_SP, '6', 13, "\xF1"}, {0, LANG_SP, '6', 14, "6"}};
  for (const Case& c : cases) {
    Field f(INP_TEXT, TML_VAR_STRING, "c*", c.keypad, c.lang);
    f.press(c.key, c.presses);
    EXPECT_EQ(f.raw(), c.text) << c.keypad << " " << c.key << " x" << c.presses;
  }
}

TEST_F(MultitapTest, AnotherKeyOrAPauseAcceptsThePendingCharacter) {
  Field f(INP_TEXT, TML_VAR_STRING, "c*");
  // The second "2" turns the pending character into "A". The "3" accepts it, moves the cursor to 1
  // and becomes pending itself, so the count is 1 again.
  f.keys({'2', '2', '3'});
  EXPECT_EQ(f.raw(), "A3");
  EXPECT_EQ(f.fpm.pos, 1);
  EXPECT_EQ(f.fpm.blink_count, 1);

  Field g(INP_TEXT, TML_VAR_STRING, "c*");
  // A press sets the count to 1 and each tick adds one, so two ticks make 3 and the character is
  // still pending, with the cursor on it.
  g.keys({'2', '2', kTick, kTick});
  EXPECT_EQ(g.fpm.blink_count, 3);
  EXPECT_EQ(g.fpm.pos, 0);
  g.keys({kTick});  // the count reaches 4
  EXPECT_EQ(g.fpm.blink_count, 0);
  EXPECT_EQ(g.fpm.pos, 1);
  g.keys({'2'});  // the same key again starts a new character
  EXPECT_EQ(g.raw(), "A2");
}

TEST_F(MultitapTest, WithoutPhoneLikeEveryKeyMovesOn) {
  Field f(INP_TEXT, TML_VAR_STRING, "c*");
  // With `phone_like` 0 nothing stays pending: each press is accepted at once and the cursor moves
  // past it.
  f.keys({'2', '2', '2'}, 0);
  EXPECT_EQ(f.raw(), "222");
  EXPECT_EQ(f.fpm.pos, 3);
}

TEST_F(MultitapTest, DirectCharactersAndIgnoredKeys) {
  Field f(INP_TEXT, TML_VAR_STRING, "c*");
  // A direct code enters its character as it is, without cycling, so the same one twice gives two.
  // A code with the ignore flag has no effect. Keys that are refused still return 0, which `keys`
  // checks.
  f.keys({FPM_KEY_DIRECT | 'x', FPM_KEY_DIRECT | 'x', FPM_KEY_IGNORE | '5'});
  EXPECT_EQ(f.raw(), "xx");
  Field n(INP_NUMBER, TML_VAR_INT, "0*");
  n.keys({FPM_KEY_DIRECT | 'x', '5', '.'});  // no letters, no "." in a number
  EXPECT_EQ(n.raw(), "5");
}

TEST_F(MultitapTest, LengthLimit) {
  Field f(INP_NUMBER, TML_VAR_INT, "-0*");
  // The limit counts digits only: the fourth digit is dropped, the sign may still be added, and
  // "-123" then takes no further digit although the sign makes it four characters long.
  f.input.size = 3;
  f.keys({'1', '2', '3', '4'});
  EXPECT_EQ(f.raw(), "123");
  f.keys({'.'});  // the sign does not count
  f.keys({'4'});
  EXPECT_EQ(f.raw(), "-123");
}

TEST_F(MultitapTest, SignChanges) {
  Field f(INP_NUMBER, TML_VAR_INT, "-0*");
  f.keys({'.'});
  EXPECT_EQ(f.raw(), "");  // an empty field keeps no sign
  f.keys({'1', '2'});
  ASSERT_EQ(f.fpm.pos, 2);
  // The sign goes in front of the text, so the cursor moves with it, from 2 to 3, and back again
  // when the sign is removed. On a signed field the double zero key changes the sign too.
  f.keys({'.'});
  EXPECT_EQ(f.raw(), "-12");
  EXPECT_EQ(f.fpm.pos, 3);
  f.keys({FPM_KEY_00});
  EXPECT_EQ(f.raw(), "12");
  EXPECT_EQ(f.fpm.pos, 2);
}

TEST_F(MultitapTest, DoubleZeroOnAnUnsignedField) {
  Field f(INP_NUMBER, TML_VAR_INT, "0*");
  // Without a sign to change, the same key enters two zeros.
  f.keys({'5', FPM_KEY_00});
  EXPECT_EQ(f.raw(), "500");
}

TEST_F(MultitapTest, Deleting) {
  struct Case {
    std::vector<int> keys;
    std::string text;
    int pos;
  };
  // Correct removes the character before the cursor, and a sign left alone goes with it: "-5"
  // becomes empty, but "-53" becomes "-5". On an empty field it does nothing.
  const Case cases[] = {
      {{'5', '.', FPM_KEY_CORRECT}, "", 0},  // "-5": nothing but the sign is left
      {{'5', '.', '3', FPM_KEY_CORRECT}, "-5", 2},
      {{'1', '2', FPM_KEY_CORRECT}, "1", 1},
      {{FPM_KEY_CORRECT}, "", 0},
      {{'1', '2', FPM_KEY_CLEAR}, "", 0},
  };
  for (const Case& c : cases) {
    Field f(INP_NUMBER, TML_VAR_INT, "-0*");
    f.keys(c.keys);
    EXPECT_EQ(f.raw(), c.text);
    EXPECT_EQ(f.fpm.pos, c.pos);
  }
  Field t(INP_TEXT, TML_VAR_STRING, "c*");
  // The first "3" accepts the "2", so only the character at position 1 is pending; deleting it
  // ends the cycle and leaves the accepted text alone.
  t.keys({'2', '3', '3', FPM_KEY_CORRECT});  // the pending "D" goes
  EXPECT_EQ(t.raw(), "2");
  EXPECT_EQ(t.fpm.blink_count, 0);
  EXPECT_EQ(t.fpm.pos, 1);
}

TEST_F(MultitapTest, APrefilledDateIsTypedAfresh) {
  Field f(INP_DATE, TML_VAR_DATE, "YYYY/MM/DD");
  std::strcpy(f.fpm.input_buf, "20261207");
  f.fpm.pos = 8;
  // Zero marks the text as not yet edited by the user. The first digit therefore replaces the
  // whole date, and the second is added after it.
  f.fpm.modified = 0;
  f.keys({'1'});
  EXPECT_EQ(f.raw(), "1");
  f.keys({'9'});
  EXPECT_EQ(f.raw(), "19");
}

TEST_F(MultitapTest, WholeStrings) {
  Field f(INP_NUMBER, TML_VAR_INT, "-0*");
  // A non-null string replaces the whole raw text instead of adding to it, and the key code is 0.
  // The "7" that follows "-12" therefore leaves just "7", without the old sign.
  ASSERT_EQ(FpmInput(&f.fpm, 0, "-12", 1), 0);
  EXPECT_EQ(f.raw(), "-12");
  ASSERT_EQ(FpmInput(&f.fpm, 0, "7", 1), 0);
  EXPECT_EQ(f.raw(), "7");
  Field t(INP_TEXT, TML_VAR_STRING, "c*");
  ASSERT_EQ(FpmInput(&t.fpm, 0, "ab 7", 1), 0);
  EXPECT_EQ(t.raw(), "ab 7");
}

TEST_F(MultitapTest, ReadOnlyTakesNothing) {
  Field f(INP_TEXT, TML_VAR_STRING, "c*");
  f.input.readonly = 1;
  // The keys are accepted without an error, but leave the raw text empty.
  f.keys({'2', '3'});
  EXPECT_EQ(f.raw(), "");
}

TEST_F(MultitapTest, CursorOfATextInputBlinks) {
  Field f(INP_TEXT, TML_VAR_STRING, "c*");
  // The count goes from 1 to 4 over three ticks, which accepts the character; the cursor is shown
  // behind it only from then on.
  f.keys({'2', kTick, kTick, kTick});  // the third tick accepts the "2"
  ASSERT_EQ(f.fpm.blink_count, 0);
  ASSERT_EQ(fill_buffers(&f.fpm, 0), 0);  // not a blink: the cursor shows
  EXPECT_STREQ(f.fpm.buf, "2_");
  ASSERT_EQ(FpmInput(&f.fpm, kTick, nullptr, 1), 0);
  // The blink swaps "_" for a space and not for nothing, so the shown text keeps its length. The
  // cursor exists only in the shown text and has to be removed to get the plain "2" back.
  EXPECT_STREQ(f.fpm.buf, "2 ");
  ASSERT_EQ(FpmInput(&f.fpm, kTick, nullptr, 1), 0);
  EXPECT_STREQ(f.fpm.buf, "2_");
  ASSERT_EQ(FpmRemoveCursor(&f.fpm), 0);
  EXPECT_STREQ(f.fpm.buf, "2");
}

}  // namespace
