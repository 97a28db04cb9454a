// Date patterns: dates shown and read back, the 12-hour clock, two-digit
// years, GMT and the local time zone, dates typed as digits.
#include <gtest/gtest.h>

#include <string>

#include "tests/varlib/fixed_zone_fixture.h"
#include "varlib/cast.h"
#include "varlib/formatter.h"

namespace {

class FormatterDate : public FixedZoneTest {
 protected:
  static std::string shown(const tml_datetime& dt, const char* pattern, uint8_t mode = FRMT_MODE_FORMAT) {
    const int size = FormattedSize(&dt, pattern, TML_VAR_DATE, mode);
    EXPECT_GT(size, 0) << pattern;
    if (size <= 0) return "<size " + std::to_string(size) + ">";
    std::string out(static_cast<std::size_t>(size), '\x7f');
    const int rc = Format(&dt, pattern, TML_VAR_DATE, mode, out.data(), size);
    if (rc < 0) return "<error " + std::to_string(rc) + ">";
    return out.c_str();
  }

  // The text read back as the store reads a date: parsed, then checked.
  static std::string read(const char* text, const char* pattern) {
    tml_datetime dt{};
    const int rc = VarlibCastValue(&dt, sizeof dt, TML_VAR_DATE, text, TML_VAR_STRING, pattern);
    if (rc < 0) return "<error " + std::to_string(rc) + ">";
    return FixedZoneTest::text(dt);
  }
};

TEST_F(FormatterDate, DatesShownAndReadBack) {
  struct Row {
    const char* pattern;
    tml_datetime value;
    const char* text;
    tml_datetime read_back;
  };
  const Row rows[] = {
      {"DD.MM.YYYY HH:mm", date(2012, 5, 24, 14, 5), "24.05.2012 14:05", date(2012, 5, 24, 14, 5)},
      {"YYYY/MM/DD", date(2012, 5, 24, 14, 5), "2012/05/24", date(2012, 5, 24)},
      {"yyyy-MM-dd hh:mm:ss", date(1999, 12, 31, 23, 59, 58), "1999-12-31 23:59:58",
       date(1999, 12, 31, 23, 59, 58)},
      {"DD/MM/YY", date(2012, 5, 24), "24/05/12", date(2012, 5, 24)},
      {"DD/MM/YY", date(1951, 5, 24), "24/05/51", date(1951, 5, 24)},
      {"YYMM", date(2049, 11, 1), "4911", date(2049, 11, 1)},
      {"YYMM", date(1950, 11, 1), "5011", date(1950, 11, 1)},
      {"HH:mm", date(2012, 5, 24, 14, 5), "14:05", date(1970, 1, 1, 14, 5)},  // the day defaults
      // the 12-hour clock
      {"hh:mm AM/PM", date(2012, 5, 24, 14, 5), "02:05 PM", date(1970, 1, 1, 14, 5)},
      {"hh:mm am/pm", date(2012, 5, 24, 14, 5), "02:05 pm", date(1970, 1, 1, 14, 5)},
      {"hh:mm AM/PM", date(2012, 5, 24, 0, 30), "12:30 AM", date(1970, 1, 1, 0, 30)},
      {"hh:mm AM/PM", date(2012, 5, 24, 12, 0), "12:00 PM", date(1970, 1, 1, 12, 0)},
      {"hh:mm AM/PM", date(2012, 5, 24, 11, 59), "11:59 AM", date(1970, 1, 1, 11, 59)},
      // GMT: the date is shown in GMT and read back with zone 0
      {"YYYY-MM-DD HH:mm GMT", date(2012, 5, 24, 14, 5), "2012-05-24 12:05 GMT",
       date(2012, 5, 24, 12, 5, 0, 0)},
      {"YYYY-MM-DD HH:mm GMT", date(2012, 1, 1, 1, 0), "2011-12-31 23:00 GMT", date(2011, 12, 31, 23, 0, 0, 0)},
      // a date kept in GMT is shown in the local zone
      {"DD.MM.YYYY HH:mm", date(2012, 5, 24, 14, 5, 0, 0), "24.05.2012 16:05", date(2012, 5, 24, 16, 5)},
      // escaped letters are literals
      {"\\Da\\y DD", date(2012, 5, 24), "Day 24", date(1970, 1, 24)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pattern);
    EXPECT_EQ(row.text, shown(row.value, row.pattern));
    EXPECT_EQ(text(row.read_back), read(row.text, row.pattern));
  }
}

TEST_F(FormatterDate, TheEmptyDate) {
  EXPECT_EQ("", shown(tml_datetime{}, "DD.MM.YYYY"));
  tml_datetime dt = date(2012, 5, 24);
  EXPECT_EQ(12, Format("", "DD.MM.YYYY", TML_VAR_DATE, 0, &dt, sizeof dt));
  EXPECT_EQ(text(tml_datetime{}), text(dt));
}

TEST_F(FormatterDate, TextsThatAreRefused) {
  struct Case {
    const char* pattern;
    const char* text;
    int code;
  };
  const Case cases[] = {
      {"DD.MM.YYYY", "24.05.2012x", VARLIB_ERR_FORMATTING},   // text left over
      {"DD.MM.YYYY", "24.05.201", VARLIB_ERR_FORMATTING},     // ends early
      {"DD.MM.YYYY", "24.0a.2012", VARLIB_ERR_FORMATTING},    // not a digit
      {"DD.MM.YYYY", "5.5.2012", VARLIB_ERR_FORMATTING},      // two digits each
      {"hh:mm AM/PM", "13:05 PM", VARLIB_ERR_FORMATTING},     // hours 1 to 12 only
      {"hh:mm AM/PM", "00:05 AM", VARLIB_ERR_FORMATTING},
      {"hh:mm AM/PM", "02:05 XM", VARLIB_ERR_FORMATTING},
      {"AM/PM hh:mm", "PM 02:05", VARLIB_ERR_FORMATTING},     // the hours must come first
      {"HH:mm GMT", "12:05 UTC", VARLIB_ERR_FORMATTING},
      {"DD.MM.YYYY", "31.02.2012", VARLIB_ERR_DATE_DAY},      // parsed, then checked
      {"DD.MM.YYYY", "01.13.2012", VARLIB_ERR_DATE_MONTH},
      {"HH:mm", "24:01", VARLIB_ERR_DATE_MIDNIGHT},
      {"D.MM.YYYY", "1.05.2012", VARLIB_ERR_INVALID_FORMATTER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
    EXPECT_EQ("<error " + std::to_string(c.code) + ">", read(c.text, c.pattern));
  }
}

TEST_F(FormatterDate, TextMayStopBeforeGmt) {
  // Without the GMT token the text is local time.
  EXPECT_EQ(text(date(2012, 5, 24, 12, 5)), read("2012-05-24 12:05", "YYYY-MM-DD HH:mm GMT"));
  EXPECT_EQ(text(date(2012, 5, 24, 12, 5, 0, 0)), read("2012-05-24 12:05 gmt", "YYYY-MM-DD HH:mm GMT"));
}

// A date of the store's last or first day may be shown in a zone that takes
// it out of the four-digit years: it does not fit, and nothing is written.
TEST_F(FormatterDate, DatesMovedOutOfFourDigitYearsDoNotFit) {
  struct Case {
    tml_datetime value;
    const char* pattern;
    const char* text;
  };
  const Case cases[] = {
      {date(9999, 12, 31, 23, 59, 59), "YYYY/MM/DD HH:mm:ss", "9999/12/31 23:59:59"},
      {date(9999, 12, 31, 21, 59, 59, 0), "YYYY/MM/DD HH:mm:ss", "9999/12/31 23:59:59"},
      {date(9999, 12, 31, 22, 0, 0, 0), "YYYY/MM/DD", "<error -33114>"},  // shown at +2
      {date(9999, 12, 31, 22, 0, 0, 0), "YY", "<error -33114>"},
      {date(9999, 12, 31, 12, 0, 0, -12), "YYYY GMT", "<error -33114>"},
      {date(0, 1, 1, 1, 0, 0), "YYYY/MM/DD GMT", "<error -33114>"},  // before the year 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text(c.value) + " / " + c.pattern);
    EXPECT_EQ(c.text, shown(c.value, c.pattern));
  }
  char out[16] = "untouched";
  const tml_datetime late = date(9999, 12, 31, 22, 0, 0, 0);
  EXPECT_EQ(VARLIB_ERR_FORMATTING, Format(&late, nullptr, TML_VAR_DATE, FRMT_MODE_FORMAT, out, sizeof out));
  EXPECT_STREQ("untouched", out);
}

TEST_F(FormatterDate, Sizes) {
  const tml_datetime dt = date(2012, 5, 24);
  EXPECT_EQ(17, FormattedSize(&dt, "DD.MM.YYYY HH:mm", TML_VAR_DATE, FRMT_MODE_FORMAT));
  EXPECT_EQ(13, FormattedSize(&dt, "DD.MM.YYYY HH:mm", TML_VAR_DATE, FRMT_MODE_FORMAT | FRMT_MODE_SKIP_LITERALS));
  EXPECT_EQ(12, FormattedSize("24.05.2012", "DD.MM.YYYY", TML_VAR_DATE, 0));
  EXPECT_EQ(9, VarlibGetCastSize(&dt, TML_VAR_DATE, TML_VAR_STRING, "hh AM/PM"));  // the marker's width is 5
  EXPECT_EQ(11, VarlibGetCastSize(&dt, TML_VAR_DATE, TML_VAR_STRING, nullptr));
}

TEST_F(FormatterDate, PureDigits) {
  char out[32] = {};
  const tml_datetime dt = date(2012, 5, 24, 14, 5);
  EXPECT_EQ(0, VarlibDatePureFormat(out, &dt, "DD.MM.YYYY HH:mm"));
  EXPECT_STREQ("240520121405", out);
  EXPECT_EQ(0, VarlibDatePureFormat(out, &dt, "hh:mm AM/PM"));
  EXPECT_STREQ("0205PM", out);

  tml_datetime back{};
  EXPECT_EQ(0, VarlibDatePureUnformat(&back, "240520121405", "DD.MM.YYYY HH:mm"));
  EXPECT_EQ(text(date(2012, 5, 24, 14, 5)), text(back));
  // Partly typed: the fields not typed stay 0.
  EXPECT_EQ(0, VarlibDatePureUnformat(&back, "2405", "DD.MM.YYYY"));
  EXPECT_EQ(text(date(0, 5, 24)), text(back));
  EXPECT_EQ(0, VarlibDatePureUnformat(&back, "0205P", "hh:mm AM/PM"));
  EXPECT_EQ(text(date(0, 0, 0, 2, 5)), text(back));
  EXPECT_EQ(VARLIB_ERR_FORMATTING, VarlibDatePureUnformat(&back, "24a5", "DD.MM.YYYY"));
  EXPECT_EQ(VARLIB_ERR_INVALID_FORMATTER, VarlibDatePureFormat(out, &dt, "DD.M"));
}

TEST_F(FormatterDate, TypedDateHints) {
  // Reading a partly typed text tells what comes next.
  struct Case {
    const char* pattern;
    const char* typed;
    int hint;
  };
  const Case cases[] = {
      {"DD.MM.YYYY", "", FRMT_NEXT_DIGIT},
      {"DD.MM.YYYY", "2", FRMT_NEXT_DIGIT},
      {"DD.MM.YYYY", "24.05", FRMT_NEXT_DIGIT},
      {"DD.MM.YYYY", "24.05.2012", FRMT_NEXT_FULL},
      {"hh:mm AM/PM", "02:05 ", FRMT_NEXT_ANY},
      {"hh:mm AM/PM", "02:05 P", FRMT_NEXT_ANY},
      {"HH:mm GMT", "12:05 G", FRMT_NEXT_ANY},
  };
  const uint8_t mode = FRMT_MODE_INPUT;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.typed);
    tml_datetime dt{};
    EXPECT_EQ(c.hint, Format(c.typed, c.pattern, TML_VAR_DATE, mode, &dt, sizeof dt));
  }
}

}  // namespace
