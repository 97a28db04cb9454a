// String and integer masks: values shown and read back, values that do not
// fit, invalid masks, and text formatted while it is typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/varlib/varlib_fixture.h"
#include "varlib/cast.h"
#include "varlib/format_mask.h"
#include "varlib/formatter.h"

namespace {

// Runs masks over string and integer values through the formatter's public calls and compares
// text, return code and buffer contents with tables of expected results. The helper measures with
// FormattedSize, formats into a buffer of just that size and hands back the text, so the
// round-trip test also checks that the two calls agree. Other tests call Format, the validator,
// the mask compiler or the typing functions directly, because they look at what is left in the
// buffer, at posted messages or at object identity. The messages collected by the fixture carry
// over from one call to the next, so a test that counts them has to clear them first.
class FormatterMask : public VarlibTest {
 protected:
  // The value through the mask, or the code.
  static std::string run(const char* value, const char* mask, tml_variable_type type, uint8_t mode, int* rc) {
    // A negative size is an error code. It goes out through rc and no buffer is made, so a caller
    // sees an empty text together with the code.
    const int size = FormattedSize(value, mask, type, mode);
    if (size < 0) {
      *rc = size;
      return {};
    }
    // The buffer has exactly the measured room and is filled with a byte that no table expects. A
    // text written without its closing zero would therefore return with filler at its end and fail
    // the comparison.
    std::string out(static_cast<std::size_t>(size), '\x7f');
    *rc = Format(value, mask, type, mode, out.data(), size);
    if (*rc < 0) return {};
    // The result of Format counts the closing zero, as the size does, so equality is allowed here.
    EXPECT_LE(*rc, size) << "written beyond the measured size";
    return out.c_str();
  }
};

// One round trip: value is formatted by mask into shown, then shown is unformatted by the same
// mask. The way back need not give value again: "abcd" through "c#4" shows "****", and only the
// asterisks can be read from that.
struct Row {
  tml_variable_type type;
  const char* mask;
  const char* value;
  const char* shown;
  const char* read_back;  // the shown text unformatted by the same mask
};

TEST_F(FormatterMask, ValuesShownAndReadBack) {
  // In a mask starting with "^" the fixed positions at the end are filled first and the repeat
  // takes what is left. With "^*,000" the value 1234567 puts 567 into the three zeros and 1234
  // into the repeat, giving "1234,567".
  const Row rows[] = {
      {TML_VAR_STRING, "n3-n4", "1234567", "123-4567", "1234567"},
      {TML_VAR_STRING, "c*", "any text, 1-2!", "any text, 1-2!", "any text, 1-2!"},
      {TML_VAR_STRING, "(n3) n3-n4", "5551234567", "(555) 123-4567", "5551234567"},
      {TML_VAR_STRING, "n2/c*", "12abc", "12/abc", "12abc"},
      {TML_VAR_STRING, "c*-", "ab", "ab-", "ab"},
      {TML_VAR_STRING, "\\n\\c: n2", "42", "nc: 42", "42"},
      {TML_VAR_STRING, "n4*", "1234", "1234*", "1234"},  // "*" after a count is a literal
      {TML_VAR_STRING, "n2-n2", "123", "12-3", "123"},   // a short value leaves positions out
      {TML_VAR_STRING, "c#4", "abcd", "****", "****"},   // hidden positions
      {TML_VAR_STRING, "c2c#*", "ab1234", "ab****", "ab****"},
      {TML_VAR_INT, "-0*", "42", "42", "42"},
      {TML_VAR_INT, "-0*", "-42", "-42", "-42"},
      {TML_VAR_INT, "0*", "0", "0", "0"},
      {TML_VAR_INT, "-0* EUR", "-5", "-5 EUR", "-5"},
      {TML_VAR_INT, "^-*0.00", "-12345", "-123.45", "-12345"},  // digits fill from the right
      {TML_VAR_INT, "^*,000", "1234567", "1234,567", "1234567"},
      {TML_VAR_INT, "^-0*0", "-123", "-123", "-123"},
      {TML_VAR_INT, "0*0", "12", "12", "12"},
      {TML_VAR_INT, "\\*\\-0*\\0", "7", "*-70", "7"},  // escaped literals
  };
  for (const Row& row : rows) {
    // All rows share the same assertions, so the trace is what tells which mask and value failed.
    SCOPED_TRACE(std::string(row.mask) + " / " + row.value);
    int rc = 0;
    EXPECT_EQ(row.shown, run(row.value, row.mask, row.type, FRMT_MODE_FORMAT, &rc));
    // The code is the text length plus one for the closing zero: "123-4567" has 8 characters and
    // gives 9.
    EXPECT_EQ(static_cast<int>(std::string(row.shown).size()) + 1, rc);
    // Mode 0 lacks FRMT_MODE_FORMAT and so runs the mask backwards: literals are matched and
    // dropped, and "123-4567" becomes "1234567".
    EXPECT_EQ(row.read_back, run(row.shown, row.mask, row.type, 0, &rc));
    if (row.type == TML_VAR_INT) {
      // The store's cast reads the shown text back into the number.
      int32_t number = 0;
      // A successful cast returns the bytes stored, 4 for an int32_t. For "^-*0.00" the text
      // "-123.45" loses its point and is stored as -12345, so the mask does not scale the number.
      EXPECT_EQ(4, VarlibCastValue(&number, 4, TML_VAR_INT, row.shown, TML_VAR_STRING, row.mask));
      EXPECT_EQ(std::stoi(row.value), number);
    }
  }
}

// Two kinds of refusal are kept apart. A value that does not match the positions, such as a fifth
// digit for "0000", gives the formatting error, while a minus sign under a mask without "-" is
// reported as an invalid formatter.
TEST_F(FormatterMask, ValuesThatDoNotFit) {
  struct Case {
    tml_variable_type type;
    const char* mask;
    const char* value;
    uint8_t mode;
    int code;
  };
  const Case cases[] = {
      {TML_VAR_STRING, "n3-n4", "12a4567", FRMT_MODE_FORMAT, VARLIB_ERR_FORMATTING},
      {TML_VAR_STRING, "n2", "123", FRMT_MODE_FORMAT, VARLIB_ERR_FORMATTING},  // longer than the mask
      {TML_VAR_STRING, "n3-n4", "123.4567", 0, VARLIB_ERR_FORMATTING},        // literal not at its place
      {TML_VAR_STRING, "n3-n4", "1234567", 0, VARLIB_ERR_FORMATTING},
      {TML_VAR_INT, "0000", "12345", FRMT_MODE_FORMAT, VARLIB_ERR_FORMATTING},
      {TML_VAR_INT, "0*", "4a", FRMT_MODE_FORMAT, VARLIB_ERR_FORMATTING},
      {TML_VAR_INT, "0*", "-42", FRMT_MODE_FORMAT, VARLIB_ERR_INVALID_FORMATTER},  // no sign allowed
      {TML_VAR_INT, "0*", "-42", 0, VARLIB_ERR_INVALID_FORMATTER},
      {TML_VAR_INT, "abc", "-42", FRMT_MODE_FORMAT, VARLIB_ERR_INVALID_FORMATTER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " / " + c.value);
    // The room is far larger than any text in the table, so a refusal comes from the value or the
    // mask and not from a short buffer.
    std::string out(32, 'x');
    EXPECT_EQ(c.code, Format(c.value, c.mask, c.type, c.mode, out.data(), 32));
    EXPECT_EQ('x', out[0]) << "nothing is written on failure";
  }
}

TEST_F(FormatterMask, InvalidMasksAreRefused) {
  struct Case {
    tml_variable_type type;
    const char* mask;
    int code;
  };
  // Code 0 marks a mask that must be accepted. Among the date masks, a field given twice is
  // refused even when its case differs, as in "HH hh", and so is one field in mixed case, as in
  // "Yy".
  const Case cases[] = {
      // strings
      {TML_VAR_STRING, "n3-n4", 0},
      {TML_VAR_STRING, "c*", 0},
      {TML_VAR_STRING, "n#*", 0},
      {TML_VAR_STRING, "\\n\\c\\*\\#\\\\\\5", 0},
      {TML_VAR_STRING, "*c", VARLIB_ERR_INVALID_FORMATTER},       // a repeat of nothing
      {TML_VAR_STRING, "c*-n*", VARLIB_ERR_INVALID_FORMATTER},    // two repeats
      {TML_VAR_STRING, "n2\\x", VARLIB_ERR_INVALID_FORMATTER},    // unknown escape
      {TML_VAR_STRING, "n2\\", VARLIB_ERR_INVALID_FORMATTER},
      // integers
      {TML_VAR_INT, "-0*", 0},
      {TML_VAR_INT, "^-*0.00", 0},
      {TML_VAR_INT, "0*0", 0},
      {TML_VAR_INT, "^*0", 0},
      {TML_VAR_INT, "^0*0", 0},
      {TML_VAR_INT, "\\0\\^\\*\\-\\\\0", 0},
      {TML_VAR_INT, "0-0", VARLIB_ERR_INVALID_FORMATTER},   // "-" only in front
      {TML_VAR_INT, "--0", VARLIB_ERR_INVALID_FORMATTER},
      {TML_VAR_INT, "-", VARLIB_ERR_INVALID_FORMATTER},     // a sign without digits
      {TML_VAR_INT, "-abc", VARLIB_ERR_INVALID_FORMATTER},
      {TML_VAR_INT, "0**", VARLIB_ERR_INVALID_FORMATTER},   // two repeats
      {TML_VAR_INT, "*0", VARLIB_ERR_INVALID_FORMATTER},    // a digit after the repeat only
      {TML_VAR_INT, "^0*", VARLIB_ERR_INVALID_FORMATTER},   // ... in a mask from the right
      {TML_VAR_INT, "0\\n", VARLIB_ERR_INVALID_FORMATTER},
      // dates
      {TML_VAR_DATE, "DD.MM.YYYY HH:mm:ss", 0},
      {TML_VAR_DATE, "hh:mm am/pm gmt", 0},
      {TML_VAR_DATE, "\\D\\\\DD", 0},
      {TML_VAR_DATE, "D.MM.YYYY", VARLIB_ERR_INVALID_FORMATTER},  // a lone D
      {TML_VAR_DATE, "YYYY-MM-DD YYYY", VARLIB_ERR_INVALID_FORMATTER},
      {TML_VAR_DATE, "YYYYY", VARLIB_ERR_INVALID_FORMATTER},
      {TML_VAR_DATE, "HH:m", VARLIB_ERR_INVALID_FORMATTER},
      {TML_VAR_DATE, "Yy", VARLIB_ERR_INVALID_FORMATTER},
      {TML_VAR_DATE, "hh AM/PM am/pm", VARLIB_ERR_INVALID_FORMATTER},
      {TML_VAR_DATE, "HH hh", VARLIB_ERR_INVALID_FORMATTER},
      {TML_VAR_DATE, "\\A", VARLIB_ERR_INVALID_FORMATTER},
      // opaque values
      {TML_VAR_OPAQUE, "", 0},
      {TML_VAR_OPAQUE, "base64", 0},
      {TML_VAR_OPAQUE, "hex", 0},
      {TML_VAR_OPAQUE, "HEX", VARLIB_ERR_INVALID_FORMATTER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    // Messages pile up in the fixture, so without this the second refused mask would find two of
    // them and fail the count below.
    posted.clear();
    EXPECT_EQ(c.code, VarlibFormatterValidate(c.mask, c.type));
    if (c.code != 0) {
      // This has to be a fatal check, since the next line reads the first message and there may be
      // none.
      ASSERT_EQ(1u, posted.size());
      // Position 0 means that the message starts with this text; what follows it is left open.
      EXPECT_EQ(0u, posted[0].message.find("(-33113) Invalid formatter.")) << posted[0].message;
    } else {
      EXPECT_TRUE(posted.empty());
    }
  }
  // The value 7 is outside the types used here, and the type is reported as wrong even though "c*"
  // is a good string mask.
  EXPECT_EQ(VARLIB_ERR_TYPE, VarlibFormatterValidate("c*", static_cast<tml_variable_type>(7)));
  EXPECT_EQ(0, VarlibFormatterValidate(nullptr, TML_VAR_DATE));
}

// The answer is 1 where a minus sign can be shown. No mask and an empty mask count as allowing it,
// and a leading "^" does not hide the "-" behind it.
TEST_F(FormatterMask, SignOfIntegerMasks) {
  EXPECT_EQ(1, VarlibSignFormatter(nullptr));
  EXPECT_EQ(1, VarlibSignFormatter(""));
  EXPECT_EQ(1, VarlibSignFormatter("-0*"));
  EXPECT_EQ(1, VarlibSignFormatter("^-*0.00"));
  EXPECT_EQ(0, VarlibSignFormatter("0*"));
  EXPECT_EQ(0, VarlibSignFormatter("^*0.00"));
}

// Sizes include the closing zero. "1234567" through "n3-n4" needs 8 + 1 = 9 bytes, and 7 + 1 = 8
// when literals are skipped or the text is read back. Without a mask the text keeps its own
// length, and a bad mask gives its negative code in place of a size.
TEST_F(FormatterMask, Sizes) {
  EXPECT_EQ(9, FormattedSize("1234567", "n3-n4", TML_VAR_STRING, FRMT_MODE_FORMAT));
  EXPECT_EQ(8, FormattedSize("123-4567", "n3-n4", TML_VAR_STRING, 0));
  EXPECT_EQ(8, FormattedSize("1234567", "n3-n4", TML_VAR_STRING, FRMT_MODE_FORMAT | FRMT_MODE_SKIP_LITERALS));
  EXPECT_EQ(4, FormattedSize("-42", "-0*", TML_VAR_INT, FRMT_MODE_FORMAT));
  EXPECT_EQ(4, FormattedSize("abc", nullptr, TML_VAR_STRING, FRMT_MODE_FORMAT));
  EXPECT_EQ(VARLIB_ERR_INVALID_FORMATTER, FormattedSize("1", "*c", TML_VAR_STRING, FRMT_MODE_FORMAT));
}

TEST_F(FormatterMask, MasksAreParsedOncePerFormatter) {
  auto first = frmt_compile(TML_VAR_STRING, "n3-n4");
  auto again = frmt_compile(TML_VAR_STRING, "n3-n4");
  ASSERT_TRUE(first.ok() && again.ok());
  // Both results are still held here, so equal addresses mean one shared mask and not a second one
  // built where the first had been.
  EXPECT_EQ(first->get(), again->get());
  // The same text is another mask for another type.
  auto as_date = frmt_compile(TML_VAR_DATE, "DD");
  auto as_string = frmt_compile(TML_VAR_STRING, "DD");
  ASSERT_TRUE(as_date.ok() && as_string.ok());
  // "DD" is a day field for a date but two literal letters for a string, so a lookup by text alone
  // would return the wrong mask.
  EXPECT_NE(as_date->get(), as_string->get());
  // A refused mask is refused every time.
  EXPECT_EQ(VARLIB_ERR_INVALID_FORMATTER, frmt_compile(TML_VAR_STRING, "*c").error());
  // The second call matters: it would catch a failed parse that was kept and then handed out as a
  // good mask.
  EXPECT_EQ(VARLIB_ERR_INVALID_FORMATTER, frmt_compile(TML_VAR_STRING, "*c").error());
}

// Typed text is the bare value without literals, and the mask adds them and fills the open
// positions. For "n2/n2" the key "1" shows "1-/--" and asks for a digit, while "1234" shows
// "12/34" and reports the mask as full.
TEST_F(FormatterMask, TextBeingTyped) {
  struct Case {
    tml_variable_type type;
    const char* mask;
    const char* typed;
    // When 1, the last typed character of a hidden field stays readable.
    uint8_t dont_hide;
    // When 1, the last typed character is accepted unchecked, so "1x" passes "n2"; with 0 the same
    // text is a formatting error.
    uint8_t dont_validate;
    // Null means that the call must leave the buffer as it was.
    const char* shown;
    // Expected return value: what may be typed next, or the code of the refusal.
    int hint;
  };
  // The side from which an integer mask fills decides the placeholder. "12" in "0000" leaves open
  // places behind the digits, "12--", while in "^0000" they come in front and become zeros,
  // "0012".
  const Case cases[] = {
      {TML_VAR_STRING, "n2/n2", "", 0, 0, "--/--", FRMT_NEXT_DIGIT},
      {TML_VAR_STRING, "n2/n2", "1", 0, 0, "1-/--", FRMT_NEXT_DIGIT},
      {TML_VAR_STRING, "n2/n2", "1234", 0, 0, "12/34", FRMT_NEXT_FULL},
      {TML_VAR_STRING, "c2-n2", "a", 0, 0, "a----", FRMT_NEXT_ANY},
      {TML_VAR_STRING, "c2-n2", "ab", 0, 0, "ab---", FRMT_NEXT_DIGIT},
      {TML_VAR_STRING, "c*", "ab", 0, 0, "ab", FRMT_NEXT_ANY},
      {TML_VAR_STRING, "n2-n*", "12", 0, 0, "12-", FRMT_NEXT_DIGIT},
      {TML_VAR_STRING, "n#4", "12", 0, 0, "****", FRMT_NEXT_DIGIT},
      {TML_VAR_STRING, "n#4", "12", 1, 0, "*2**", FRMT_NEXT_DIGIT},  // the last key shows
      {TML_VAR_STRING, "n2", "1x", 0, 1, "1x", FRMT_NEXT_FULL},      // the last key is not checked
      {TML_VAR_STRING, "n2", "12x", 0, 1, "12x", FRMT_NEXT_FULL},    // ... and may overflow by one
      {TML_VAR_STRING, "n2", "12x", 0, 0, nullptr, VARLIB_ERR_FORMATTING},
      {TML_VAR_STRING, "n2", "1x", 0, 0, nullptr, VARLIB_ERR_FORMATTING},
      {TML_VAR_STRING, "c*n2", "ab", 0, 0, nullptr, VARLIB_ERR_INVALID_FORMATTER},  // digits after "c*"
      {TML_VAR_STRING, "n*-c", "1", 0, 0, nullptr, VARLIB_ERR_INVALID_FORMATTER},
      {TML_VAR_INT, "-0*", "42", 0, 0, "42", FRMT_NEXT_DIGIT},
      {TML_VAR_INT, "0000", "12", 0, 0, "12--", FRMT_NEXT_DIGIT},
      // Empty positions that can only lead the digits are zeros: a "-"
      // there reads as a minus sign.
      {TML_VAR_INT, "^0000", "12", 0, 0, "0012", FRMT_NEXT_DIGIT},
      {TML_VAR_INT, "^*0.00", "5", 0, 0, "0.05", FRMT_NEXT_DIGIT},
      {TML_VAR_INT, "^*0.00", "", 0, 0, "0.00", FRMT_NEXT_DIGIT},
      {TML_VAR_INT, "-0*", "", 0, 0, "0", FRMT_NEXT_DIGIT},
      {TML_VAR_INT, "0*0", "5", 0, 0, "5-", FRMT_NEXT_DIGIT},
      {TML_VAR_INT, "^*0.00", "12345", 0, 0, "123.45", FRMT_NEXT_DIGIT},
      {TML_VAR_INT, "0*", "2147483648", 0, 0, nullptr, FRMT_INT_OVERFLOW},
      {TML_VAR_DATE, nullptr, "", 0, 0, nullptr, FRMT_NEXT_FULL},  // no formatter: nothing to do
      {TML_VAR_DATE, "YYYY/MM/DD", "", 0, 0, "0000/00/00", FRMT_NEXT_DIGIT},
      {TML_VAR_DATE, "DD.MM.YYYY", "2405", 0, 0, "24.05.0000", FRMT_NEXT_DIGIT},
      {TML_VAR_DATE, "DD.MM.YYYY", "24052012", 0, 0, "24.05.2012", FRMT_NEXT_FULL},
      {TML_VAR_DATE, "hh:mm AM/PM", "0205", 0, 0, "02:05 --", FRMT_NEXT_ANY},
      {TML_VAR_DATE, "HH:mm GMT", "1205GMT", 0, 0, "12:05 GMT", FRMT_NEXT_FULL},
      {TML_VAR_DATE, "c\\d*#\\\\n DD", "07", 0, 0, "cd*#\\n 07", FRMT_NEXT_FULL},  // mask characters as literals
      {TML_VAR_OPAQUE, "hex", "01", 0, 0, nullptr, VARLIB_ERR_FORMATTING},
  };
  for (const Case& c : cases) {
    // A std::string must not be built from a null pointer, and one row has no mask.
    SCOPED_TRACE(std::string(c.mask ? c.mask : "(none)") + " / " + c.typed);
    // This call is not told the two editing flags, so one size has to do for both settings,
    // including the extra unchecked key in "12x" for "n2".
    const int size = VarlibFormatStringSize(c.typed, c.type, c.mask);
    if (size < 0) {
      // Refused before anything is measured.
      EXPECT_EQ(c.hint, size);
      char out[8] = "x";
      // Formatting has to refuse with the same code that measuring gave, and without touching the
      // buffer.
      EXPECT_EQ(c.hint, VarlibFormatString(out, c.typed, c.type, c.mask, c.dont_hide, c.dont_validate));
      EXPECT_STREQ("x", out);
      continue;
    }
    // One byte more than promised is allocated as a guard; if it changes, the text ran past its
    // measured size.
    std::string out(static_cast<std::size_t>(size) + 1, '\x7f');
    const int rc = VarlibFormatString(out.data(), c.typed, c.type, c.mask, c.dont_hide, c.dont_validate);
    EXPECT_EQ(c.hint, rc);
    EXPECT_EQ('\x7f', out[static_cast<std::size_t>(size)]) << "written beyond the measured size";
    // Some refusals only show up while formatting, after a size was given. The first byte still
    // being filler proves that nothing was written.
    if (c.shown != nullptr)
      EXPECT_STREQ(c.shown, out.c_str());
    else
      EXPECT_EQ('\x7f', out[0]) << "nothing written";
  }
}

// Calls Format itself with the placeholder flag set by hand. The digit 5 goes to the last place of
// "^*0.00" and the two open places become zeros, giving "0.05".
TEST_F(FormatterMask, ZeroPlaceholdersPadAnAmount) {
  const uint8_t mode = FRMT_MODE_INPUT | FRMT_MODE_FORMAT | FRMT_MODE_ZERO_PLACEHOLDERS;
  std::string out(16, '\0');
  EXPECT_EQ(FRMT_NEXT_DIGIT, Format("5", "^*0.00", TML_VAR_INT, mode, out.data(), 16));
  EXPECT_STREQ("0.05", out.c_str());
  EXPECT_EQ(FRMT_NEXT_DIGIT, Format("", "^*0.00", TML_VAR_INT, mode, out.data(), 16));
  EXPECT_STREQ("0.00", out.c_str());
  // Starts at a value the cast cannot yield here, so a cast that stored nothing would be noticed.
  int32_t number = -1;
  EXPECT_EQ(4, VarlibCastValue(&number, 4, TML_VAR_INT, "0.05", TML_VAR_STRING, "^*0.00"));
  EXPECT_EQ(5, number);
}

}  // namespace
