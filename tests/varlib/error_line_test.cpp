// The store's error texts and its detailed error lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "utils/common/err_registry.h"
#include "utils/common/errors.h"
#include "varlib/card_data.h"
#include "varlib/error_line.h"
#include "varlib/varlib_errors.h"

namespace {

TEST(VarlibErrorTexts, RowsOfTheTable) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {VARLIB_ERR_MEMORY, "Memory allocation error."},
      {VARLIB_ERR_DATE_MIDNIGHT,
       "Invalid date/time value, minutes and seconds can't be bigger then 00 at midnight (24:00:00)."},
      {VARLIB_ERR_UNIQUE_ID, "Too many \"unique_id\" requests on the same screen"},
      {VARLIB_ERR_CONNECTION_STATE, "Communication failed while setting variable 'cvbr.connection.state'."},
      {VARLIB_ERR_VERSION, "Unsupported VARLIB version"},
      {VARLIB_ERR_NO_OPEN_SCOPE, "Unknown error: -33148"},  // used without a text
      {-33105, "Unknown error: -33105"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.text, cvbr_strerror(c.code)) << c.code;
  for (const err_table& table : err_tables()) {
    if (std::string(table.name) != "err2str_varlib") continue;
    // The size is asserted first because rows[14] needs at least 15 rows. If distinct codes ran in
    // falling order from -33100, that row could hold nothing above -33114, so finding -33107 there
    // pins an order that sorting the table would break.
    ASSERT_EQ(41u, table.rows.size());
    EXPECT_EQ(-33100, table.rows.front().code);
    EXPECT_EQ(-33107, table.rows[14].code);  // the rows keep their historical order
    EXPECT_EQ(-33151, table.rows.back().code);
  }
}

TEST(VarlibErrorLine, Parts) {
  const int32_t n = 42;
  const tml_datetime dt{2012, 5, 4, 3, 2, 1, 0, 0};
  struct Case {
    std::string line;
    std::string expected;
  };
  // A null name, formatter or data leaves its part out, and TML_VAR_ERROR as the second type
  // leaves out the cast. Two equal types are printed once. The data is read by the first type, so
  // the pointer to 42 under TML_VAR_INT gives "42", and a type without a name shows its number.
  const Case cases[] = {
      {varlib_err_line(-33106, "a.b", nullptr, nullptr, TML_VAR_ERROR, TML_VAR_ERROR),
       "(-33106) Variable absent.\ntmlvar: \"a.b\"."},
      {varlib_err_line(-33103, "v", "-0*", &n, TML_VAR_INT, TML_VAR_STRING),
       "(-33103) Prohibited cast.\ntmlvar: \"v\", formatter: \"-0*\", data: \"42\", type: int cast to string."},
      {varlib_err_line(-33114, nullptr, nullptr, "x", TML_VAR_STRING, TML_VAR_STRING),
       "(-33114) Value formatting error.\ndata: \"x\"type: string."},
      {varlib_err_line(-33117, "d", nullptr, &dt, TML_VAR_DATE, TML_VAR_ERROR),
       "(-33117) Invalid date/time value, Wrong day number.\ntmlvar: \"d\", data: \"2012/05/04 03:02:01\", "
       "type: date."},
      {varlib_err_line(-33103, nullptr, "hex", nullptr, TML_VAR_OPAQUE, TML_VAR_DATE),
       "(-33103) Prohibited cast.\nformatter: \"hex\", type: opaque cast to date."},
      {varlib_err_line(-33139, "t", nullptr, nullptr, static_cast<tml_variable_type>(7),
                       static_cast<tml_variable_type>(9)),
       "(-33139) Incorrect variable type.\ntmlvar: \"t\", incorrect type: 7 cast to incorrect type: 9."},
      {varlib_err_line(-33106, nullptr, nullptr, nullptr, TML_VAR_INT, TML_VAR_INT),
       "(-33106) Variable absent.\ntype: int."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.line);
}

// A card-data variable's value stays out of the line: the variable and its
// type are named, the track is not.
TEST(VarlibErrorLine, NoCardDataInTheLine) {
  // install returns the predicate that was in place, and the hook outlives this test, so the old
  // one is put back at the end. The checks in between are EXPECT because a failing ASSERT would
  // return early and leave this predicate active for later tests.
  const auto previous = varlib_card_data_var.install([](std::string_view name) { return name == "card.mag.iso2_track"; });
  const char* track = "4000001234567899=29121010000000000000";
  EXPECT_EQ("(-33103) Prohibited cast.\ntmlvar: \"card.mag.iso2_track\", type: string cast to int.",
            varlib_err_line(-33103, "card.mag.iso2_track", nullptr, track, TML_VAR_STRING, TML_VAR_INT));
  // The same code and types under another name bring the data part back, so it is the name that
  // decides, not the type.
  EXPECT_EQ("(-33103) Prohibited cast.\ntmlvar: \"shop.note\", data: \"x\", type: string cast to int.",
            varlib_err_line(-33103, "shop.note", nullptr, "x", TML_VAR_STRING, TML_VAR_INT));
  varlib_card_data_var.install(previous);
}

TEST(VarlibErrorLine, AtMost250Characters) {
  // Each part is cut to 149 characters; the first part that would pass 250
  // ends the line, the final "." included.
  const std::string name(300, 'n');
  const std::string line = varlib_err_line(-33106, name.c_str(), "f", nullptr, TML_VAR_INT, TML_VAR_ERROR);
  const std::string head = "(-33106) Variable absent.\n";
  // The cut counts the label too: its 9 characters leave room for 140 of the 300 letters and no
  // closing quote. The whole line comes to 26 + 149 + 16 + 12 = 203 characters, so every part
  // fits.
  const std::string name_part = ("tmlvar: \"" + name).substr(0, 149);
  const std::string fmt_part = ", formatter: \"f\"";
  EXPECT_EQ(head + name_part + fmt_part + ", type: int.", line);
  EXPECT_LE(line.size(), 250u);

  const std::string longer(149, 'f');
  const std::string cut = varlib_err_line(-33106, name.c_str(), longer.c_str(), nullptr, TML_VAR_INT,
                                          TML_VAR_ERROR);
  // Here the line stands at 175 characters, and the formatter part, itself cut to 149, would bring
  // it to 324. It is dropped whole, and the type and the final "." go with it, although they would
  // have fitted.
  EXPECT_EQ(head + name_part, cut);
}

}  // namespace
