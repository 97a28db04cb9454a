/*
 * Pins the code-to-name tables of the TML and image-library dictionaries, and the error texts of
 * the module. Element and attribute names are looked up in a dictionary held as shared state,
 * which set_dictionary switches and bxml_reset puts back to TML. Value texts are instead read from
 * the dictionary passed in the call.
 */
#include <gtest/gtest.h>

#include <string>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/bxml_reader.h"
#include "browser/tmlparse/iml_dictionary.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "utils/common/errors.h"

namespace {

class Dictionaries : public testing::Test {
 protected:
  // The TML name checks select no dictionary themselves, so they rely on this reset.
  void SetUp() override { bxml_reset(); }
  void TearDown() override { bxml_reset(); }
};

TEST_F(Dictionaries, TmlTablesHaveTheirSizes) {
  // The counts are table slots from the first code to the last: elements 5 to 61 make 57, values
  // 0x80 to 0xAF make 48, attributes 5 to 67 make 63, unnamed codes included.
  EXPECT_EQ(57, tml_dictionary.element_count);
  EXPECT_EQ(48, tml_dictionary.attrvalue_count);
  EXPECT_EQ(63, tml_dictionary.attr_count);
}

TEST_F(Dictionaries, TmlNamesByCode) {
  // The codes that posts and log records use on the wire.
  EXPECT_STREQ("tmlpost", get_element_name(0x38));
  EXPECT_STREQ("postvar", get_element_name(0x27));
  EXPECT_STREQ("logrec", get_element_name(0x1B));
  EXPECT_STREQ("log", get_element_name(0x1C));
  EXPECT_STREQ("a", get_element_name(5));
  EXPECT_STREQ("layout", get_element_name(61));
  // 0x105 shares its low byte with "a" (5), so a lookup that cut the code to eight bits would fail
  // here.
  for (const uint16_t code : {0, 4, 62, 63, 0x105, 0x10E, 0xFFFF}) {
    EXPECT_STREQ("unknown", get_element_name(code)) << code;
  }

  EXPECT_STREQ("post_id", get_attribute_name(0x3A));
  EXPECT_STREQ("date", get_attribute_name(0x12));
  EXPECT_STREQ("itid", get_attribute_name(0x1A));
  EXPECT_STREQ("name", get_attribute_name(0x20));
  EXPECT_STREQ("type", get_attribute_name(0x33));
  EXPECT_STREQ("value", get_attribute_name(0x36));
  EXPECT_STREQ("uri", get_attribute_name(0x34));
  EXPECT_STREQ("align", get_attribute_name(5));
  EXPECT_STREQ("beep", get_attribute_name(67));
  // 21 and 57 are holes inside the table, while 4 and 68 lie just outside its ends.
  for (const uint16_t code : {4, 21, 57, 68, 255}) {
    EXPECT_STREQ("unknown", get_attribute_name(code)) << code;
  }

  EXPECT_STREQ("all", bxml_value_entry(tml_dictionary, 0x80));
  EXPECT_STREQ("date", bxml_value_entry(tml_dictionary, 0x87));
  EXPECT_STREQ("integer", bxml_value_entry(tml_dictionary, 0x8B));
  EXPECT_STREQ("opaque", bxml_value_entry(tml_dictionary, 0x91));
  EXPECT_STREQ("string", bxml_value_entry(tml_dictionary, 0x99));
  EXPECT_STREQ("dukptl3des", bxml_value_entry(tml_dictionary, 0xAF));
  // A value without an entry gives null, not "unknown", so callers must test for it.
  EXPECT_EQ(nullptr, bxml_value_entry(tml_dictionary, 0xB0));
  EXPECT_EQ(nullptr, bxml_value_entry(tml_dictionary, 0x7F));
}

TEST_F(Dictionaries, ImageLibraryNames) {
  // Stays in force until TearDown resets it.
  set_dictionary(&iml_dictionary);
  EXPECT_STREQ("table", get_element_name(iml_element_table));
  EXPECT_STREQ("img", get_element_name(iml_element_img));
  EXPECT_STREQ("unknown", get_element_name(7));
  EXPECT_STREQ("name", get_attribute_name(iml_attr_name));
  EXPECT_STREQ("size", get_attribute_name(iml_attr_size));
  EXPECT_EQ(nullptr, bxml_value_entry(iml_dictionary, 0x80));
}

TEST(BxmlErrors, TextsOfTheModule) {
  EXPECT_STREQ("Attribute redefined", cvbr_strerror(BXML_ERR_ATTR_REDEFINED));
  EXPECT_STREQ("Unexpected end of BTML", cvbr_strerror(BXML_ERR_UNEXPECTED_END));
  EXPECT_STREQ("Length parsing error", cvbr_strerror(BXML_ERR_LENGTH));
  EXPECT_STREQ("Try to declare variable which already exists in Embedded Service.",
               cvbr_strerror(BXML_ERR_EMBEDDED_VAR_EXISTS));
  EXPECT_STREQ("TML submit empty", cvbr_strerror(BXML_ERR_SUBMIT_EMPTY));
  // The text comes back with its conversions unfilled.
  EXPECT_STREQ("CSS property/value unrecognized\nURI: %s\nLine: %d Pos: %d",
               cvbr_strerror(BXML_ERR_CSS_UNRECOGNIZED));
  EXPECT_STREQ("Unknown error: -32321", cvbr_strerror(-32321));
  // Every code of the range but -32321 and -32331 .. -32339 has a text.
  for (int code = -32345; code <= -32300; ++code) {
    const bool gap = code == -32321 || (code >= -32339 && code <= -32331);
    // Comparing for equality also fails when a gap code gains a text.
    EXPECT_EQ(gap, std::string(cvbr_strerror(code)).starts_with("Unknown error")) << code;
  }
}

}  // namespace
