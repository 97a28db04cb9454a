/*
 * Checks how the default language is chosen from the cvbr.languages variable. A fake reader serves
 * the value from a global string, and the fixture installs it before each test and removes it
 * afterwards.
 */
#include "utils/common/language.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "utils/common/var_text_reader.h"

namespace {

std::string languages;  // the value of cvbr.languages; "-" when unreadable

// Refuses a wrong scope or name, so a lookup made elsewhere would fall back to English and fail
// the French and Spanish rows.
bool read_languages(var_scope_ref where, const char* name, std::span<char> out) {
  if (where != var_scope_ref::system || std::strcmp(name, "cvbr.languages") != 0 || languages == "-")
    return false;
  std::strncpy(out.data(), languages.c_str(), out.size());
  return true;
}

class DefaultLanguage : public testing::Test {
 protected:
  void SetUp() override { common_set_var_text_reader(read_languages); }
  void TearDown() override { common_set_var_text_reader(nullptr); }
};

// The length of the first item decides: "fr" matches the start of "french", but "frenchy" is
// longer than the name and fails. Later items are not tried, so "de;fr" gives English.
TEST_F(DefaultLanguage, FirstItemComparedOverItsLength) {
  struct Case {
    const char* value;
    language_id expected;
  };
  const Case cases[] = {
      {"fr;en", LANG_FR},   {"spanish", LANG_SP}, {"sp;fr", LANG_SP},
      {"en", LANG_ENGL},    {"french;", LANG_FR}, {"frenchy", LANG_ENGL},
      {"de;fr", LANG_ENGL}, {"", LANG_ENGL},      {"-", LANG_ENGL},
  };
  for (const Case& c : cases) {
    languages = c.value;
    EXPECT_EQ(c.expected, get_def_language()) << c.value;
  }
}

TEST(DefaultLanguageWithoutStore, IsEnglish) {
  common_set_var_text_reader(nullptr);
  EXPECT_EQ(LANG_ENGL, get_def_language());
  EXPECT_STREQ("spanish", lang_names[LANG_SP]);
}

}  // namespace
