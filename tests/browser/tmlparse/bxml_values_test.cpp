/*
 * Checks the readers that turn value bytes into text, numbers and lengths. They differ in where p
 * must stand: parse_string and parse_string_simple begin at the value itself, parse_int and
 * parse_length at the attribute's start byte, parse_uintvar at its first group. In the cases below
 * that look at the output variable, a refused value leaves it as it was, so the tests preset it
 * and compare afterwards. Value tokens are looked up in the active dictionary, which is set apart
 * from the parser state.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/iml_dictionary.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "tests/browser/tmlparse/bxml_doc.h"

namespace {

struct StringCase {
  const char* what;
  std::vector<uint8_t> bytes;
  // Longest text allowed, without its 0 byte; 0 sets no limit.
  std::size_t len;
  int result;
  const char* text;  // expected text on success
  std::size_t p_after;
};

void PrintTo(const StringCase& c, std::ostream* os) { *os << c.what; }

class ParseStringTable : public testing::TestWithParam<StringCase> {};

// The slot has to start as null, since a filled one counts as a repeated attribute. The limit
// applies to inline text and tokens alike: "abc" passes with 3 and fails with 2, and the token
// 0x8B fails with 6 because "integer" has 7 characters. When reading fails, p stays on the value.
// In the last case 0xA0 becomes a space and 0x80 becomes 0x1F, while a 0x1F already there is kept.
TEST_P(ParseStringTable, ReadsOneValue) {
  const StringCase& c = GetParam();
  BxmlDoc doc(c.bytes);
  const char* text = nullptr;
  EXPECT_EQ(c.result, parse_string(&doc.ps, &text, c.len)) << c.what;
  EXPECT_EQ(c.p_after, doc.offset()) << c.what;
  if (c.result == 0) {
    EXPECT_STREQ(c.text, text) << c.what;
  } else {
    EXPECT_EQ(nullptr, text) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ParseStringTable,
    testing::Values(
        StringCase{"value token", {0x8B}, 0, 0, "integer", 1},
        StringCase{"last value token", {0xAF}, 0, 0, "dukptl3des", 1},
        StringCase{"token past the table", {0xB0}, 0, BXML_ERR_GET_STRING, nullptr, 0},
        StringCase{"inline string", {0x03, 'a', 'b', 0x00, 0x01}, 0, 0, "ab", 4},
        StringCase{"empty inline string", {0x03, 0x00}, 0, 0, "", 2},
        StringCase{"exactly the longest", {0x03, 'a', 'b', 'c', 0x00}, 3, 0, "abc", 5},
        StringCase{"one too long", {0x03, 'a', 'b', 'c', 0x00}, 2, BXML_ERR_STRING_TOO_LONG, nullptr, 0},
        StringCase{"token too long", {0x8B}, 6, BXML_ERR_STRING_TOO_LONG, nullptr, 0},
        StringCase{"unterminated", {0x03, 'a', 'b'}, 0, BXML_ERR_UNEXPECTED_END, nullptr, 0},
        StringCase{"at the end", {}, 0, BXML_ERR_UNEXPECTED_END, nullptr, 0},
        StringCase{"not a value", {0x05}, 0, BXML_ERR_GET_STRING, nullptr, 0},
        StringCase{"opaque is not a string", {0xC3, 0x01, 0x41}, 0, BXML_ERR_GET_STRING, nullptr, 0},
        StringCase{"shown characters", {0x03, 'a', 0xA0, 0x80, 0x1F, 0x00}, 0, 0, "a \x1F\x1F", 6}));

// No copy is made: the result points just behind the STR_I byte, so it is valid only as long as
// the document's buffer.
TEST(ParseString, InlineTextPointsIntoTheDocument) {
  BxmlDoc doc{0x03, 'x', 0xA0, 0x00};
  const char* text = nullptr;
  ASSERT_EQ(0, parse_string(&doc.ps, &text, 0));
  EXPECT_EQ(reinterpret_cast<const char*>(doc.bytes.data() + 1), text);
  EXPECT_EQ(' ', doc.bytes[2]);  // changed in place
}

// The same two bytes that parse_string would rewrite come back as they stand in the document.
TEST(ParseString, SimpleLeavesTheTextAlone) {
  BxmlDoc doc{0x03, 0xA0, 0x80, 0x00};
  const char* text = nullptr;
  ASSERT_EQ(0, parse_string_simple(&doc.ps, &text, 0));
  EXPECT_STREQ("\xA0\x80", text);
}

// The loop plays the part of an element reader. For each attribute it records the code in
// attr_last and steps over the start byte, because parse_string expects p on the value. The first
// round stores "a"; the second finds the slot filled and fails, which keeps "a" and leaves
// attr_last naming the repeated attribute.
TEST(ParseString, RepeatedAttributeIsRedefined) {
  // <postvar name="a" name="b"/>: the second name lands on a filled slot.
  std::vector<uint8_t> bytes{0xA7};
  for (const char* v : {"a", "b"}) {
    const auto a = attr_str(attr_name, v);
    bytes.insert(bytes.end(), a.begin(), a.end());
  }
  bytes.push_back(BXML_END);
  BxmlDoc doc(bytes);
  ASSERT_EQ(element_postvar, get_elem(&doc.ps));
  // get_elem only peeked, so the tag byte is still to be passed.
  ++doc.ps.p;
  const char* name = nullptr;
  int rc = 0;
  while (rc == 0 && *doc.ps.p != BXML_END) {
    doc.ps.attr_last = *doc.ps.p;
    ++doc.ps.p;
    rc = parse_string(&doc.ps, &name, 0);
  }
  EXPECT_EQ(BXML_ERR_ATTR_REDEFINED, rc);
  EXPECT_STREQ("a", name);
  EXPECT_EQ(attr_name, doc.ps.attr_last);
}

// The one token byte serves both reads: the failed one leaves p on it and the slot null, so the
// second can start from the same state with the other dictionary.
TEST(ParseString, ValueTokensFollowTheActiveDictionary) {
  BxmlDoc doc{0x80};
  set_dictionary(&iml_dictionary);
  const char* text = nullptr;
  EXPECT_EQ(BXML_ERR_GET_STRING, parse_string(&doc.ps, &text, 0));
  set_dictionary(&tml_dictionary);
  EXPECT_EQ(0, parse_string(&doc.ps, &text, 0));
  EXPECT_STREQ("all", text);
}

struct IntCase {
  const char* what;
  std::vector<uint8_t> bytes;  // from the attribute start byte
  int result;
  uint32_t value;
};

std::vector<uint8_t> int_attr(std::string_view text) {
  return attr_str(attr_size, text);
}

void PrintTo(const IntCase& c, std::ostream* os) { *os << c.what; }

class ParseIntTable : public testing::TestWithParam<IntCase> {};

// Only plain decimal digits that fit 32 bits are accepted. 4294967295 is the largest; one more is
// refused instead of wrapping to 0, and so are a sign, a leading blank, a trailing letter and an
// empty text.
TEST_P(ParseIntTable, ReadsAnUnsignedNumber) {
  const IntCase& c = GetParam();
  BxmlDoc doc(c.bytes);
  // None of the good cases expects 7, so finding it afterwards shows that nothing was stored.
  uint32_t value = 7;
  EXPECT_EQ(c.result, parse_int(&doc.ps, &value)) << c.what;
  EXPECT_EQ(c.result == 0 ? c.value : 7u, value) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ParseIntTable,
    testing::Values(IntCase{"number", int_attr("12"), 0, 12}, IntCase{"zero", int_attr("0"), 0, 0},
                    IntCase{"largest", int_attr("4294967295"), 0, 4294967295u},
                    IntCase{"too large", int_attr("4294967296"), BXML_ERR_GET_INT, 0},
                    IntCase{"many digits", int_attr("99999999999999999999999"), BXML_ERR_GET_INT, 0},
                    IntCase{"letter after", int_attr("12a"), BXML_ERR_GET_INT, 0},
                    IntCase{"empty", int_attr(""), BXML_ERR_GET_INT, 0},
                    IntCase{"sign", int_attr("-1"), BXML_ERR_GET_INT, 0},
                    IntCase{"blank", int_attr(" 1"), BXML_ERR_GET_INT, 0},
                    IntCase{"value token", {attr_size, attrvalue_no}, BXML_ERR_GET_INT, 0},
                    IntCase{"no value", {attr_size}, BXML_ERR_UNEXPECTED_END, 0},
                    IntCase{"nothing", {}, BXML_ERR_UNEXPECTED_END, 0}));

struct LengthCase {
  const char* text;
  // Bits for the forms allowed, added together: 1 a bare number, 2 px, 4 a share such as 3*, 8 a
  // percentage, 16 auto. So 3 takes both "12" and "12px", and 15 takes everything but auto.
  int pattern;
  int result;
  uint16_t code;
};

void PrintTo(const LengthCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.text) << " pattern " << c.pattern;
}

class LengthTable : public testing::TestWithParam<LengthCase> {};

// The low 14 bits of the code hold the number and the top two its kind: 50% is 0x4000 + 0x32 =
// 0x4032 and 3* is 0x8003, while auto is 0xFFFF. Bare numbers and px give the same code. The
// largest number is therefore 16383 (0x3FFF); 16384 is 0x4000 and would read as 0 percent, so it
// is refused.
TEST_P(LengthTable, ConvertsTheText) {
  const LengthCase& c = GetParam();
  uint16_t code = 0x1234;
  EXPECT_EQ(c.result, parse_length_str(c.text, &code, c.pattern)) << c.text << " / " << c.pattern;
  EXPECT_EQ(c.result == 0 ? c.code : 0x1234, code) << c.text << " / " << c.pattern;
}

// With every form allowed, a refusal can only come from the text itself.
constexpr int kAll = BXML_LEN_PLAIN | BXML_LEN_PX | BXML_LEN_SHARE | BXML_LEN_PERCENT | BXML_LEN_AUTO;

INSTANTIATE_TEST_SUITE_P(
    Texts, LengthTable,
    testing::Values(LengthCase{"12", 1, 0, 12}, LengthCase{"12px", 1, BXML_ERR_LENGTH, 0},
                    LengthCase{"12px", 3, 0, 12}, LengthCase{"12", 2, BXML_ERR_LENGTH, 0},
                    LengthCase{"50%", 8, 0, 0x4032}, LengthCase{"50%", 1, BXML_ERR_LENGTH, 0},
                    LengthCase{"3*", 4, 0, 0x8003}, LengthCase{"auto", 16, 0, 0xFFFF},
                    LengthCase{"auto", 15, BXML_ERR_LENGTH, 0}, LengthCase{"16383", 1, 0, 16383},
                    LengthCase{"16383%", 8, 0, 0x7FFF}, LengthCase{"16384", 1, BXML_ERR_LENGTH, 0},
                    LengthCase{"16384", kAll, BXML_ERR_LENGTH, 0},
                    LengthCase{"16384px", kAll, BXML_ERR_LENGTH, 0},
                    LengthCase{"99999999999999999999", kAll, BXML_ERR_LENGTH, 0},
                    LengthCase{"12%%", kAll, BXML_ERR_LENGTH, 0},
                    LengthCase{"12pt", kAll, BXML_ERR_LENGTH, 0}, LengthCase{"px", kAll, BXML_ERR_LENGTH, 0},
                    LengthCase{"-1", kAll, BXML_ERR_LENGTH, 0}, LengthCase{"", kAll, BXML_ERR_LENGTH, 0}));

// An empty attribute value gives BXML_ERR_GET_INT here, although parse_length_str answers
// BXML_ERR_LENGTH for an empty text. A unit it does not know, as in "12em", is BXML_ERR_LENGTH in
// both.
TEST(ParseLength, ReadsTheAttributeValue) {
  BxmlDoc doc(attr_str(attr_width, "12px"));
  uint16_t code = 0;
  EXPECT_EQ(0, parse_length(&doc.ps, &code, BXML_LEN_PLAIN | BXML_LEN_PX));
  EXPECT_EQ(12, code);
  EXPECT_EQ(doc.bytes.size(), doc.offset());

  BxmlDoc empty(attr_str(attr_width, ""));
  EXPECT_EQ(BXML_ERR_GET_INT, parse_length(&empty.ps, &code, kAll));
  BxmlDoc bad(attr_str(attr_width, "12em"));
  EXPECT_EQ(BXML_ERR_LENGTH, parse_length(&bad.ps, &code, kAll));
}

struct UintvarCase {
  std::vector<uint8_t> bytes;
  int result;
  uint32_t value;
  std::size_t p_after;
};

// These cases have no name, so a failure shows their bytes.
void PrintTo(const UintvarCase& c, std::ostream* os) {
  *os << "bytes";
  for (const uint8_t b : c.bytes) {
    // Room for the blank, two hex digits and the closing 0.
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", b);
    *os << hex;
  }
}

class UintvarTable : public testing::TestWithParam<UintvarCase> {};

// Each byte adds seven bits, highest group first, and a set top bit means another byte follows:
// 0x81 0x01 is 1 * 128 + 1 = 129. Leading zero groups are accepted, as in 0x80 0x80 0x05 for 5.
// Five groups can carry 35 bits, so the first may hold at most 15: 0x8F and four full groups give
// 0xFFFFFFFF, whereas 0x90 would mean 2 to the power of 32 and is refused. On failure p returns to
// the first byte.
TEST_P(UintvarTable, ReadsSevenBitGroups) {
  const UintvarCase& c = GetParam();
  BxmlDoc doc(c.bytes);
  uint32_t value = 7;
  EXPECT_EQ(c.result, parse_uintvar(&doc.ps, &value));
  EXPECT_EQ(c.result == 0 ? c.value : 7u, value);
  EXPECT_EQ(c.p_after, doc.offset());
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, UintvarTable,
    testing::Values(UintvarCase{{0x81, 0x01}, 0, 129, 2}, UintvarCase{{0x05, 0x99}, 0, 5, 1},
                    UintvarCase{{0x00}, 0, 0, 1}, UintvarCase{{0x80, 0x80, 0x05}, 0, 5, 3},
                    UintvarCase{{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, 0, 0xFFFFFFFF, 5},
                    UintvarCase{{0x90, 0x80, 0x80, 0x80, 0x00}, BXML_ERR_GET_INT, 0, 0},
                    UintvarCase{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, BXML_ERR_GET_INT, 0, 0},
                    UintvarCase{{0x81}, BXML_ERR_UNEXPECTED_END, 0, 0},
                    UintvarCase{{}, BXML_ERR_UNEXPECTED_END, 0, 0}));

}  // namespace
