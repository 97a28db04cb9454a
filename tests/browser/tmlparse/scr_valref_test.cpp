/*
 * Checks how a value reference is turned into its image bytes and read back. The `ScrValref` tests
 * send a source and a wanted type through `valref_write` into a small `ScrOut` buffer and compare
 * either the exact bytes or the error code. The bytes that were expected are then given to
 * `scr_valref_size` and `scr_read_valref`, so writer and reader are held to one layout. The
 * remaining tests cover the packed date and the reader's refusal of damaged records.
 */
#include <gtest/gtest.h>

#include <string>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/scr_date.h"
#include "browser/tmlparse/scr_valref.h"
#include "tests/browser/tmlparse/scr_out_fixture.h"
#include "tests/varlib/fixed_zone_fixture.h"

namespace {

class ScrValref : public FixedZoneTest {
 protected:
  // The bytes valref_write appends, or its code in *rc.
  static Bytes written(const tml_valref& src, valref_type type, const char* format = nullptr, int* rc = nullptr) {
    // One byte always stays free, so 63 are usable. That is ample for the layout cases, the
    // longest of which is the 13-byte date.
    ScrOut out(64);
    const int result = valref_write(&out.ps, &src, type, format);
    if (rc != nullptr) *rc = result;
    // A failed write gives an empty result, so callers that expect a refusal look at `rc` for its
    // reason.
    return result == 0 ? out.written() : Bytes{};
  }
};

TEST_F(ScrValref, EveryTypeHasItsLayout) {
  const uint8_t five[] = {1, 2, 3, 4, 5};
  const int32_t seven = 7;
  struct Case {
    const char* name;
    tml_valref src;
    valref_type type;
    const char* format;
    Bytes expected;
  };
  // The first byte is the kind, and the source can override the wanted type: a variable name asked
  // for as VALREF_INT still becomes 0x09 and its text. Numbers are little-endian, so -2 is FE FF
  // FF FF. An opaque value has a two-byte length before its data, and the text "AQI=" is base64
  // for 01 02. The format "n3-n4" takes the dash out of "123-4567".
  const Case cases[] = {
      {"integer", str_ref("42"), VALREF_INT, nullptr, {0x00, 0x2A, 0x00, 0x00, 0x00}},
      {"negative integer", str_ref("-2"), VALREF_INT, nullptr, {0x00, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"integer constant", {tml_valref_int, &seven, 4}, VALREF_STRING, nullptr, {0x01, '7', 0x00}},
      {"string", str_ref("ab"), VALREF_STRING, nullptr, {0x01, 'a', 'b', 0x00}},
      {"empty string", str_ref(""), VALREF_STRING, nullptr, {0x01, 0x00}},
      {"string without its format", str_ref("123-4567"), VALREF_STRING, "n3-n4", cat({{0x01}, cstr("1234567")})},
      {"opaque constant", tml_valref_bytes(five, 5), VALREF_OPAQUE, nullptr,
       {0x02, 0x05, 0x00, 1, 2, 3, 4, 5}},
      {"text cast to opaque", str_ref("AQI="), VALREF_OPAQUE, nullptr, {0x02, 0x02, 0x00, 0x01, 0x02}},
      {"empty opaque", tml_valref_bytes(nullptr, 0), VALREF_OPAQUE, nullptr, {0x02, 0x00, 0x00}},
      {"date", str_ref("2012/05/24"), VALREF_DATE, nullptr,
       {0x03, 0xDC, 0x07, 5, 24, 0, 0, 0, 0, 0x00, 0x00, 2, 0}},
      {"variable name", var_ref("x"), VALREF_INT, nullptr, {0x09, 'x', 0x00}},
      {"script call", tml_valref_text(tml_valref_script, "f(1)"), VALREF_INT, nullptr, cat({{0x0B}, cstr("f(1)")})},
      {"expression", tml_valref_text(tml_valref_exp, "1+2"), VALREF_DATE, nullptr, cat({{0x0C}, cstr("1+2")})},
      {"unspecified", tml_valref{}, VALREF_STRING, nullptr, {0x14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at a value that is not success, so a code that was never stored would fail the check.
    int rc = 1;
    const Bytes bytes = written(c.src, c.type, c.format, &rc);
    EXPECT_EQ(0, rc);
    EXPECT_EQ(c.expected, bytes);
    // The reader measures and reads back what was written.
    EXPECT_EQ(c.expected.size(), scr_valref_size(c.expected, 0));
    ScrCursor cursor(c.expected);
    auto view = scr_read_valref(cursor);
    ASSERT_TRUE(view.ok());
    EXPECT_EQ(c.expected[0], view->type);
    // The cursor must stop exactly behind the record, since whatever follows in an image is read
    // from there.
    EXPECT_EQ(c.expected.size(), cursor.pos());
  }
}

TEST_F(ScrValref, ConstantsThatDoNotConvertAreRefused) {
  const uint8_t bytes[] = {1};
  const int32_t seven = 7;
  // The text alone fills the limit and its closing 0 byte exceeds it by one. The expected code is
  // the conversion error although the 64-byte buffer is too small as well, so the length limit has
  // to be tested before the room.
  const std::string too_long(SCR_VALREF_MAX_VALUE, 'a');  // 32769 bytes with its 0
  struct Case {
    const char* name;
    tml_valref src;
    valref_type type;
    const char* format;
  };
  const Case cases[] = {
      {"not a number", str_ref("12a"), VALREF_INT, nullptr},
      {"opaque as a string", tml_valref_bytes(bytes, 1), VALREF_STRING, nullptr},
      {"integer as opaque", {tml_valref_int, &seven, 4}, VALREF_OPAQUE, nullptr},
      {"format that does not match", str_ref("123.4567"), VALREF_STRING, "n3-n4"},
      {"more than 32768 bytes", str_ref(too_long.c_str()), VALREF_STRING, nullptr},
      {"no constant type", str_ref("a"), VALREF_VARNAME, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as success, so that only a code really returned by the writer can satisfy the check
    // below.
    int rc = 0;
    EXPECT_EQ(Bytes{}, written(c.src, c.type, c.format, &rc));
    EXPECT_EQ(BXML_ERR_CONVERT, rc);
  }
}

TEST_F(ScrValref, AValueThatDoesNotFitLeavesNothing) {
  ScrOut out(8);  // 7 bytes usable: one byte always stays free
  const tml_valref text = str_ref("abcde");
  // One type byte, five letters and the closing 0 make 7, which fills the usable room exactly.
  ASSERT_EQ(0, valref_write(&out.ps, &text, VALREF_STRING, nullptr));  // 7 bytes
  EXPECT_EQ(7u, out.offset());
  ScrOut small(7);
  EXPECT_EQ(BXML_ERR_SCREEN_TOO_BIG, valref_write(&small.ps, &text, VALREF_STRING, nullptr));
  // With 6 usable bytes the write fails, and the offset must still be 0: a type byte left behind
  // would be taken for the start of a record.
  EXPECT_EQ(0u, small.offset());
}

TEST(ScrDate, FieldsAreWrittenOneByOne) {
  tml_datetime dt{};
  dt.year = 2024;
  dt.month = 2;
  dt.day = 29;
  dt.hours = 23;
  dt.min = 59;
  dt.sec = 58;
  // Not a real millisecond count; its two different bytes show the order, 34 before 12.
  dt.msec = 0x1234;
  dt.zone = -3;
  // Left uninitialised, so the zeros expected at positions 7 and 11 have to come from
  // `scr_date_write` itself.
  uint8_t bytes[SCR_DATE_SIZE];
  scr_date_write(bytes, dt);
  // 2024 is 0x07E8, stored low byte first, and zone -3 is the signed byte 0xFD.
  EXPECT_EQ((Bytes{0xE8, 0x07, 2, 29, 23, 59, 58, 0, 0x34, 0x12, 0xFD, 0}), Bytes(bytes, bytes + SCR_DATE_SIZE));
  const tml_datetime back = scr_date_read(bytes);
  EXPECT_EQ(dt.year, back.year);
  EXPECT_EQ(dt.month, back.month);
  EXPECT_EQ(dt.day, back.day);
  EXPECT_EQ(dt.hours, back.hours);
  EXPECT_EQ(dt.min, back.min);
  EXPECT_EQ(dt.sec, back.sec);
  EXPECT_EQ(dt.msec, back.msec);
  EXPECT_EQ(dt.zone, back.zone);
}

TEST(ScrValrefRead, UnknownOrCutReferencesAreRefused) {
  const Bytes cases[] = {
      {0x05},                    // no such type
      {0x00, 1, 2, 3},           // integer cut short
      {0x01, 'a'},               // string without its 0 byte
      {0x02, 0x03, 0x00, 1, 2},  // opaque shorter than its length
      {0x03, 1, 2, 3},           // date cut short
      {},
  };
  for (const Bytes& bytes : cases) {
    ScrCursor c(bytes);
    EXPECT_EQ(SCR_ERR_BAD_IMAGE, scr_read_valref(c).error());
    // Size 0 means refused. It cannot be mistaken for a real size, because even an unspecified
    // reference takes one byte.
    EXPECT_EQ(0u, scr_valref_size(bytes, 0));
  }
}

}  // namespace
