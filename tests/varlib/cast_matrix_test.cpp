// Conversions between the four variable types: sizes, values and refusals
// of every pair, the encodings of opaque values and the limits of numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/varlib/fixed_zone_fixture.h"
#include "utils/common/base64.h"
#include "varlib/cast.h"

namespace {

// A source value of any type, in the form the store keeps it.
struct Value {
  // Says which of the members below holds the value: i, s, bytes or d. The others stay at their
  // defaults, and data() picks by this field alone.
  tml_variable_type type;
  int32_t i = 0;
  std::string s;
  std::vector<uint8_t> bytes;
  tml_datetime d{};
  // An opaque is handed over as a length and a pointer, so the head needs a home that lasts as
  // long as the bytes it points to.
  tml_opaque head{};  // filled by data()

  // The makers fill the members by position, so a member added or moved above has to be matched in
  // all four lists.
  static Value of_int(int32_t v) { return {TML_VAR_INT, v, {}, {}, {}, {}}; }
  static Value of_string(std::string v) { return {TML_VAR_STRING, 0, std::move(v), {}, {}, {}}; }
  static Value of_bytes(std::vector<uint8_t> v) { return {TML_VAR_OPAQUE, 0, {}, std::move(v), {}, {}}; }
  static Value of_date(tml_datetime v) { return {TML_VAR_DATE, 0, {}, {}, v, {}}; }

  // Valid while this value lives.
  const void* data() {
    // Gives the address of the member the type names. The opaque head is filled here and not in
    // of_bytes(), because a copied Value has its own byte vector and a head filled earlier would
    // still point into the source's. That write is also why the method is not const.
    switch (type) {
      case TML_VAR_INT: return &i;
      case TML_VAR_STRING: return s.c_str();
      case TML_VAR_OPAQUE:
        head.length = static_cast<uint16_t>(bytes.size());
        // An empty value has a null pointer beside its length of 0, the same form show() expects
        // of a converted empty opaque.
        head.bytes = bytes.empty() ? nullptr : bytes.data();
        return &head;
      default: return &d;
    }
  }
};

// A converted value as text: the number, the characters, the bytes in hex,
// or the date's fields.
std::string show(const void* out, tml_variable_type type) {
  // The caller passes the type it asked for, and the buffer is read as exactly that type, so this
  // is for use only after a conversion that reported success.
  switch (type) {
    case TML_VAR_INT: return std::to_string(*static_cast<const int32_t*>(out));
    case TML_VAR_STRING: return static_cast<const char*>(out);
    case TML_VAR_OPAQUE: {
      const auto* op = static_cast<const tml_opaque*>(out);
      // The bytes live right behind the head.
      EXPECT_EQ(op->length == 0 ? nullptr : static_cast<const uint8_t*>(out) + TML_OPAQUE_HEAD, op->bytes);
      // Bytes are joined by single spaces inside brackets: {1, 2} becomes "[01 02]" and an empty
      // value "[]".
      std::string text = "[";
      for (int k = 0; k < op->length; ++k) {
        // Room for the longest piece: a space, two hex digits and the terminator.
        char byte[4];
        std::snprintf(byte, sizeof byte, k == 0 ? "%02x" : " %02x", op->bytes[k]);
        text += byte;
      }
      return text + "]";
    }
    // The text carries the zone as well as the fields, so a date with the right clock time in the
    // wrong zone still fails its case.
    default: return FixedZoneTest::text(*static_cast<const tml_datetime*>(out));
  }
}

// One row of a conversion table. Size and result are separate because sizing can succeed where the
// conversion is refused, or announce more than is finally written.
struct CastCase {
  const char* what;
  Value source;
  tml_variable_type target;
  const char* formatter;
  int size;              // VarlibGetCastSize
  int result;            // VarlibCastValue: bytes written or the code
  std::string expected;  // the value, when result is positive
};

// The size and the result of one conversion, and the value it wrote.
void expect_cast(CastCase c) {
  SCOPED_TRACE(c.what);
  // The case was passed by value, so data() may fill the head of this copy while the tables stay
  // const. The pointer is good until the function returns.
  const void* data = c.source.data();
  EXPECT_EQ(c.size, VarlibGetCastSize(data, c.source.type, c.target, c.formatter));
  // 64 bytes are more than any row of the tables needs, so no result here is cut. The 0xEE fill
  // keeps bytes that were never written from passing as zeros.
  std::vector<uint8_t> out(64, 0xEE);
  const int rc =
      VarlibCastValue(out.data(), static_cast<int>(out.size()), c.target, data, c.source.type, c.formatter);
  EXPECT_EQ(c.result, rc);
  // Only a positive result is a byte count. After an error code the buffer holds nothing to
  // compare, and the row's expected text is left empty.
  if (rc > 0) {
    EXPECT_EQ(c.expected, show(out.data(), c.target));
  }
}

// The fixture fixes the local zone at two hours east of GMT, which the expected dates rely on:
// 86400 seconds, midnight GMT, shows as 02:00 in zone 2.
class CastMatrix : public FixedZoneTest {};

// An int, like the results it is compared with. An opaque result takes this head plus its bytes,
// so three bytes give kHead + 3.
constexpr int kHead = static_cast<int>(TML_OPAQUE_HEAD);

TEST_F(CastMatrix, EveryPairOfTypes) {
  const tml_datetime may24 = date(2012, 5, 24, 14, 5, 9);
  // The last argument puts this date in zone 0, so it is exactly 86400 seconds after the epoch,
  // with no zone shift.
  const tml_datetime day2_gmt = date(1970, 1, 2, 0, 0, 0, 0);
  // Text sizes count the terminator: "-42" takes 4, "AQI=" takes 5 and "2012/05/24" takes 11. An
  // integer is 4 bytes and a date 12. Opaque values do not convert to or from integers and dates,
  // and those four pairs give the same code for the size as for the conversion.
  const std::vector<CastCase> cases = {
      // from int
      {"int to int", Value::of_int(-7), TML_VAR_INT, nullptr, 4, 4, "-7"},
      {"int to string", Value::of_int(-42), TML_VAR_STRING, nullptr, 4, 4, "-42"},
      {"int to opaque", Value::of_int(1), TML_VAR_OPAQUE, nullptr, VARLIB_ERR_PROHIBITED_CAST,
       VARLIB_ERR_PROHIBITED_CAST, ""},
      {"int to date", Value::of_int(86400), TML_VAR_DATE, nullptr, 12, 12, "1970-01-02 02:00:00.000 zone 2"},
      // from string
      {"string to int", Value::of_string("42"), TML_VAR_INT, nullptr, 4, 4, "42"},
      {"string to string", Value::of_string("abc"), TML_VAR_STRING, nullptr, 4, 4, "abc"},
      {"string to opaque", Value::of_string("AQI="), TML_VAR_OPAQUE, nullptr, kHead + 2, kHead + 2, "[01 02]"},
      {"string to date", Value::of_string("2012/05/24"), TML_VAR_DATE, nullptr, 12, 12,
       "2012-05-24 00:00:00.000 zone 2"},
      // from opaque
      {"opaque to int", Value::of_bytes({1, 2}), TML_VAR_INT, nullptr, VARLIB_ERR_PROHIBITED_CAST,
       VARLIB_ERR_PROHIBITED_CAST, ""},
      {"opaque to string", Value::of_bytes({1, 2}), TML_VAR_STRING, nullptr, 5, 5, "AQI="},
      {"opaque to opaque", Value::of_bytes({1, 2, 3}), TML_VAR_OPAQUE, nullptr, kHead + 3, kHead + 3,
       "[01 02 03]"},
      {"opaque to date", Value::of_bytes({1, 2}), TML_VAR_DATE, nullptr, VARLIB_ERR_PROHIBITED_CAST,
       VARLIB_ERR_PROHIBITED_CAST, ""},
      // from date
      {"date to int", Value::of_date(day2_gmt), TML_VAR_INT, nullptr, 4, 4, "86400"},
      {"date to string", Value::of_date(may24), TML_VAR_STRING, nullptr, 11, 11, "2012/05/24"},
      {"date to opaque", Value::of_date(may24), TML_VAR_OPAQUE, nullptr, VARLIB_ERR_PROHIBITED_CAST,
       VARLIB_ERR_PROHIBITED_CAST, ""},
      {"date to date", Value::of_date(may24), TML_VAR_DATE, nullptr, 12, 12, "2012-05-24 14:05:09.000 zone 2"},
  };
  // Four source types by four targets: a row lost from the table would otherwise go unnoticed.
  ASSERT_EQ(16u, cases.size());
  for (const CastCase& c : cases) expect_cast(c);
}

// Sizing does not vouch for the value: "12a" to an integer is sized 4 and then refused, and an
// empty date is sized 11 as text but writes only the terminator. An invalid mask is refused at
// both steps.
TEST_F(CastMatrix, EdgeCases) {
  // Some numbers behind the rows: local midnight of 2 January 1970 is 86400 - 2 * 3600 = 79200
  // seconds; four bytes make eight Base64 characters, 9 with the terminator; two bytes in hex are
  // "01 02", 6 with it. 4294967295 is refused and not wrapped to -1, even under an unsigned mask.
  // An empty date converts to 0 or empty text, while a filled but impossible one gives the code of
  // its bad field.
  const std::vector<CastCase> cases = {
      {"text with a tail", Value::of_string("12a"), TML_VAR_INT, nullptr, 4, VARLIB_ERR_PROHIBITED_CAST, ""},
      {"empty text", Value::of_string(""), TML_VAR_INT, nullptr, 4, 4, "0"},
      {"largest integer", Value::of_string("2147483647"), TML_VAR_INT, nullptr, 4, 4, "2147483647"},
      {"smallest integer", Value::of_string("-2147483648"), TML_VAR_INT, nullptr, 4, 4, "-2147483648"},
      {"beyond 32 bits", Value::of_string("2147483648"), TML_VAR_INT, nullptr, 4, VARLIB_ERR_PROHIBITED_CAST, ""},
      {"below 32 bits", Value::of_string("-2147483649"), TML_VAR_INT, nullptr, 4, VARLIB_ERR_PROHIBITED_CAST, ""},
      {"far beyond", Value::of_string("99999999999999999999"), TML_VAR_INT, nullptr, 4,
       VARLIB_ERR_PROHIBITED_CAST, ""},
      {"unsigned mask, no wrap", Value::of_string("4294967295"), TML_VAR_INT, "0*", 4, VARLIB_ERR_PROHIBITED_CAST,
       ""},
      {"negative, signed mask", Value::of_string("-42"), TML_VAR_INT, "-0*", 4, 4, "-42"},
      {"negative, unsigned mask", Value::of_string("-42"), TML_VAR_INT, "0*", 4, VARLIB_ERR_INVALID_FORMATTER, ""},
      {"read back through a mask", Value::of_string("1 234"), TML_VAR_INT, "^-*0 000", 4, 4, "1234"},
      {"opaque as hex", Value::of_bytes({1, 2}), TML_VAR_STRING, "hex", 6, 6, "01 02"},
      {"empty opaque as hex", Value::of_bytes({}), TML_VAR_STRING, "hex", 1, 1, ""},
      {"empty opaque as Base64", Value::of_bytes({}), TML_VAR_STRING, nullptr, 1, 1, ""},
      {"opaque as base64", Value::of_bytes({0xff, 0xfe, 0xfd, 0x00}), TML_VAR_STRING, "base64", 9, 9, "//79AA=="},
      {"hex to opaque", Value::of_string("01 02 ff"), TML_VAR_OPAQUE, "hex", kHead + 3, kHead + 3, "[01 02 ff]"},
      {"hex of single digits", Value::of_string("1 2 3"), TML_VAR_OPAQUE, "hex", kHead + 3, kHead + 3,
       "[01 02 03]"},
      {"hex, unspaced", Value::of_string("0102"), TML_VAR_OPAQUE, "hex", kHead + 1, VARLIB_ERR_FORMATTING, ""},
      {"Base64 without padding", Value::of_string("QUI"), TML_VAR_OPAQUE, nullptr, kHead + 2, kHead + 2,
       "[41 42]"},
      {"not Base64", Value::of_string("A*=="), TML_VAR_OPAQUE, nullptr, kHead, VARLIB_ERR_FORMATTING, ""},
      {"empty text to opaque", Value::of_string(""), TML_VAR_OPAQUE, nullptr, kHead, kHead, "[]"},
      {"zero to date", Value::of_int(0), TML_VAR_DATE, nullptr, 12, 12, "1970-01-01 02:00:00.000 zone 2"},
      {"negative seconds", Value::of_int(-1), TML_VAR_DATE, nullptr, 12, VARLIB_ERR_PROHIBITED_CAST, ""},
      {"empty date to string", Value::of_date({}), TML_VAR_STRING, nullptr, 11, 1, ""},
      {"empty date to int", Value::of_date({}), TML_VAR_INT, nullptr, 4, 4, "0"},
      {"local date to int", Value::of_date(date(1970, 1, 2)), TML_VAR_INT, nullptr, 4, 4, "79200"},
      {"seconds beyond 2038", Value::of_date(date(2040, 1, 1, 0, 0, 0, 0)), TML_VAR_INT, nullptr, 4,
       VARLIB_ERR_PROHIBITED_CAST, ""},
      {"invalid date to int", Value::of_date(date(2011, 2, 29)), TML_VAR_INT, nullptr, 4, VARLIB_ERR_DATE_DAY, ""},
      {"invalid date to string", Value::of_date(date(2012, 13, 1)), TML_VAR_STRING, nullptr, 11,
       VARLIB_ERR_DATE_MONTH, ""},
      {"invalid date text", Value::of_string("2011/02/29"), TML_VAR_DATE, nullptr, 12, VARLIB_ERR_DATE_DAY, ""},
      {"date text, other pattern", Value::of_string("24.05.12"), TML_VAR_DATE, "DD.MM.YY", 12, 12,
       "2012-05-24 00:00:00.000 zone 2"},
      {"int with a mask", Value::of_int(1234567), TML_VAR_STRING, "^-*,000", 9, 9, "1234,567"},
      {"string with a mask", Value::of_string("1234567"), TML_VAR_STRING, "n3-n4", 9, 9, "123-4567"},
      {"string not fitting its mask", Value::of_string("12a4567"), TML_VAR_STRING, "n3-n4", 9,
       VARLIB_ERR_FORMATTING, ""},
      {"invalid mask", Value::of_string("abc"), TML_VAR_STRING, "*c", VARLIB_ERR_INVALID_FORMATTER,
       VARLIB_ERR_INVALID_FORMATTER, ""},
  };
  for (const CastCase& c : cases) expect_cast(c);
}

TEST_F(CastMatrix, TypesOutsideTheMatrix) {
  // A valid integer, so that the type code is the one thing wrong in each call.
  const int32_t n = 1;
  std::vector<uint8_t> out(16);
  // Each bad code is tried as source and as target, in sizing and in conversion, since either side
  // could be checked alone.
  for (int bad : {4, 255, -1}) {
    const auto type = static_cast<tml_variable_type>(bad);
    EXPECT_EQ(VARLIB_ERR_PROHIBITED_CAST, VarlibGetCastSize(&n, type, TML_VAR_INT, nullptr));
    EXPECT_EQ(VARLIB_ERR_PROHIBITED_CAST, VarlibGetCastSize(&n, TML_VAR_INT, type, nullptr));
    EXPECT_EQ(VARLIB_ERR_PROHIBITED_CAST, VarlibCastValue(out.data(), 16, type, &n, TML_VAR_INT, nullptr));
    EXPECT_EQ(VARLIB_ERR_PROHIBITED_CAST, VarlibCastValue(out.data(), 16, TML_VAR_INT, &n, type, nullptr));
  }
}

TEST_F(CastMatrix, NullSourcesConvertAsEmptyValues) {
  // Sized as what they convert to: a null integer is "0", also in a mask.
  const struct {
    // The size is what VarlibGetCastSize answers, the text what is then written. They differ for a
    // null date, which is sized 11 like any date but comes out empty.
    tml_variable_type type;
    const char* formatter;
    int size;
    const char* text;
  } as_text[] = {
      {TML_VAR_INT, nullptr, 2, "0"},          {TML_VAR_INT, "-0* EUR", 6, "0 EUR"},
      {TML_VAR_STRING, nullptr, 1, ""},        {TML_VAR_STRING, "1234567", 8, "1234567"},
      {TML_VAR_OPAQUE, nullptr, 1, ""},        {TML_VAR_DATE, nullptr, 11, ""},
  };
  for (const auto& c : as_text) {
    // A null formatter is shown as "-", because a null pointer must not be appended to a
    // std::string.
    SCOPED_TRACE(std::to_string(c.type) + " " + (c.formatter != nullptr ? c.formatter : "-"));
    std::vector<char> text(32, '#');
    EXPECT_EQ(c.size, VarlibGetCastSize(nullptr, c.type, TML_VAR_STRING, c.formatter));
    // The buffer length passed is the size just announced, so a size too small would cut the text
    // and fail here. "0 EUR" needs 5 characters and the terminator, 6 in all.
    EXPECT_EQ(static_cast<int>(std::strlen(c.text)) + 1,
              VarlibCastValue(text.data(), c.size, TML_VAR_STRING, nullptr, c.type, c.formatter));
    EXPECT_STREQ(c.text, text.data());
  }
  for (tml_variable_type type : {TML_VAR_STRING, TML_VAR_OPAQUE}) {
    // With no bytes to carry, the head alone remains.
    EXPECT_EQ(kHead, VarlibGetCastSize(nullptr, type, TML_VAR_OPAQUE, nullptr)) << type;
  }
  std::vector<uint8_t> out(32, 0xEE);
  EXPECT_EQ(1, VarlibCastValue(out.data(), 32, TML_VAR_STRING, nullptr, TML_VAR_DATE, nullptr));
  EXPECT_EQ("", show(out.data(), TML_VAR_STRING));
  EXPECT_EQ(4, VarlibCastValue(out.data(), 32, TML_VAR_INT, nullptr, TML_VAR_STRING, nullptr));
  EXPECT_EQ("0", show(out.data(), TML_VAR_INT));
  EXPECT_EQ(kHead, VarlibCastValue(out.data(), 32, TML_VAR_OPAQUE, nullptr, TML_VAR_STRING, nullptr));
  EXPECT_EQ("[]", show(out.data(), TML_VAR_OPAQUE));
  EXPECT_EQ(12, VarlibCastValue(out.data(), 32, TML_VAR_DATE, nullptr, TML_VAR_INT, nullptr));
  // A null integer gives the empty date, unlike a real 0, which gives 1970-01-01 02:00 in zone 2.
  EXPECT_EQ(FixedZoneTest::text({}), show(out.data(), TML_VAR_DATE));
}

TEST_F(CastMatrix, OutputIsCutToTheBuffer) {
  std::vector<uint8_t> out(64, 0xEE);
  const int32_t n = 12345;
  // Three bytes hold "12" and the terminator: the cut text is still terminated, and the result
  // counts what was written, not what was needed.
  EXPECT_EQ(3, VarlibCastValue(out.data(), 3, TML_VAR_STRING, &n, TML_VAR_INT, nullptr));
  EXPECT_EQ("12", show(out.data(), TML_VAR_STRING));
  // The first byte past the stated length keeps its fill, so nothing was written beyond the
  // buffer.
  EXPECT_EQ(0xEE, out[3]);

  Value bytes = Value::of_bytes({1, 2, 3, 4});
  // Room for the head and two of the four bytes. The length in the head must shrink to 2 with
  // them, which show() reveals by printing that many.
  EXPECT_EQ(kHead + 2, VarlibCastValue(out.data(), kHead + 2, TML_VAR_OPAQUE, bytes.data(), TML_VAR_OPAQUE, nullptr));
  EXPECT_EQ("[01 02]", show(out.data(), TML_VAR_OPAQUE));

  // A fixed-size result does not fit at all.
  EXPECT_EQ(0, VarlibCastValue(out.data(), 3, TML_VAR_INT, &n, TML_VAR_INT, nullptr));
}

TEST_F(CastMatrix, OpaqueTextBeyondSixteenBitsIsRefused) {
  // 65536 bytes of Base64.
  std::string text(base64_size(65535) - 1, 'A');
  // Four more characters stand for three more bytes, which takes the value past 65535, the most a
  // 16-bit length can tell.
  text += "AAAA";
  EXPECT_EQ(VARLIB_ERR_FORMATTING, VarlibGetCastSize(text.c_str(), TML_VAR_STRING, TML_VAR_OPAQUE, nullptr));
  // Starts as a non-null dummy, so the null check below proves that a refused VarlibConvert clears
  // the pointer and does not just leave it alone.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(VARLIB_ERR_FORMATTING, VarlibConvert(text.c_str(), TML_VAR_STRING, TML_VAR_OPAQUE, nullptr, &out));
  EXPECT_EQ(nullptr, out);
}

TEST_F(CastMatrix, ConvertAllocatesExactlyAndFreesOnFailure) {
  void* out = nullptr;
  EXPECT_EQ(kHead + 2, VarlibConvert("01 02", TML_VAR_STRING, TML_VAR_OPAQUE, "hex", &out));
  ASSERT_NE(nullptr, out);
  EXPECT_EQ("[01 02]", show(out, TML_VAR_OPAQUE));
  // The encoded text of the same value, and back.
  void* text = nullptr;
  // The first result is the source here, so it has to stay allocated until this call is done.
  EXPECT_EQ(6, VarlibConvert(out, TML_VAR_OPAQUE, TML_VAR_STRING, "hex", &text));
  EXPECT_STREQ("01 02", static_cast<const char*>(text));
  // Results of VarlibConvert belong to the caller and are released with std::free.
  std::free(text);
  std::free(out);

  out = reinterpret_cast<void*>(1);
  // This failure comes later than a refused size: "12a" is sized 4 and fails only in the
  // conversion.
  EXPECT_EQ(VARLIB_ERR_PROHIBITED_CAST, VarlibConvert("12a", TML_VAR_STRING, TML_VAR_INT, nullptr, &out));
  EXPECT_EQ(nullptr, out);
}

TEST_F(CastMatrix, DeformatStripsTheMask) {
  struct Case {
    const char* formatter;
    const char* text;
    int result;
    const char* bare;
  };
  // Results count the terminator: "123-4567" loses its dash and leaves 7 digits, so 8. Without a
  // formatter the text is passed through whole, dash included: 5 characters, so 6. A separator
  // other than the mask's is refused.
  const Case cases[] = {
      {"n3-n4", "123-4567", 8, "1234567"},
      {"n#4", "1234", 5, "1234"},  // hidden positions come out in clear
      {"(n3) n3-n4", "(555) 123-4567", 11, "5551234567"},
      {nullptr, "12-34", 6, "12-34"},
      {"n3-n4", "123.4567", VARLIB_ERR_FORMATTING, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Null from the start, so the std::free below is harmless even when a refused call sets
    // nothing.
    void* out = nullptr;
    EXPECT_EQ(c.result, VarlibDeformat(c.text, TML_VAR_STRING, c.formatter, &out));
    // A null bare text marks the row that is refused, which has no output to compare.
    if (c.bare != nullptr) {
      EXPECT_STREQ(c.bare, static_cast<const char*>(out));
    }
    std::free(out);
  }
}

TEST_F(CastMatrix, StoreCastsThroughTheFormatter) {
  tml_scope* scope = scope_of("casts");
  ASSERT_EQ(0, VarlibAddToScope(scope, "phone", TML_VAR_STRING, nullptr, TML_VAR_STRING, 24, 256, "n3-n4"));
  ASSERT_EQ(0, declare_int(scope, "amount", 0));
  // A typed, formatted text is stored bare.
  EXPECT_EQ(0, VarlibCast(scope, "phone", "123-4567", TML_VAR_STRING, "n3-n4", 1));
  // Read back without the dash: the mask belongs to the variable's presentation, not to its stored
  // value.
  EXPECT_EQ("1234567", read_string(scope, "phone"));
  EXPECT_EQ(0, VarlibCast(scope, "amount", "-42", TML_VAR_STRING, nullptr, 0));
  EXPECT_EQ(-42, read_int(scope, "amount"));
  EXPECT_EQ(VARLIB_ERR_PROHIBITED_CAST, VarlibCast(scope, "amount", "12a", TML_VAR_STRING, nullptr, 0));
  // The refused cast left the earlier value in place.
  EXPECT_EQ(-42, read_int(scope, "amount"));
}

}  // namespace
