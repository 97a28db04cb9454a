/*
 * Checks parse_css, which reads a sheet line by line and appends one css_resource per usable rule
 * to the list. A rule holds its selector, a focus flag, a mask with one bit per property set, and
 * the values. Faults do not make the call fail: it still returns 0, posts a message for the first
 * fault in the sheet and records its code in cvbr_error_code if none is there yet. Tables of
 * single declarations, shorthands and faulty sheets drive most of the checks, and the remaining
 * tests cover limits, recovery and memory bounds.
 */
#include <memory>
#include <string>

#include "browser/tmlparse/bxml_errors.h"
#include "tests/browser/tmlparse/css_fixture.h"
#include "utils/tracelog/tracelog.h"

namespace {

using enum trace_module_list;

// One declaration, the property it should set and the value as stored, after units, keywords and
// colours have been converted.
struct ValueCase {
  const char* decl;
  css_property_type prop;
  uint32_t value;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << testing::PrintToString(c.decl); }

class CssValue : public CssTest, public testing::WithParamInterface<ValueCase> {};

TEST_P(CssValue, OneDeclarationGivesOneProperty) {
  const ValueCase& c = GetParam();
  ASSERT_EQ(0, parse(std::string("p { ") + c.decl + " }"));
  const css_resource& rule = only_rule();
  // Comparing the whole mask, not just one bit, also proves that no other property was set.
  EXPECT_EQ(1u << c.prop, rule.desc.mask) << c.decl;
  EXPECT_EQ(c.value, rule.desc.props[c.prop]) << c.decl;
  EXPECT_TRUE(posted.empty()) << c.decl;
}

// Lengths are plain numbers up to 16383 (0x3FFF), because 0x4000 marks a percentage: 10% is 0x4000
// + 10 = 0x400A. "auto" is 0xFFFF. The text indent is different: 30% is stored as a bare 30, and
// 100 is its upper limit. The last case shows that space before the colon and a further word after
// a complete colour are accepted.
INSTANTIATE_TEST_SUITE_P(
    Values, CssValue,
    testing::Values(ValueCase{"margin-top: 5px", CSS_MARGIN_TOP, 5}, ValueCase{"margin-right: auto", CSS_MARGIN_RIGHT, 0xFFFF},
                    ValueCase{"margin-bottom: 7", CSS_MARGIN_BOTTOM, 7}, ValueCase{"margin-left: 10%", CSS_MARGIN_LEFT, 0x400A},
                    ValueCase{"padding-top: 0", CSS_PADDING_TOP, 0}, ValueCase{"padding-right: 1px", CSS_PADDING_RIGHT, 1},
                    ValueCase{"padding-bottom: 16383", CSS_PADDING_BOTTOM, 0x3FFF},
                    ValueCase{"padding-left: 3", CSS_PADDING_LEFT, 3}, ValueCase{"width: 50%", CSS_WIDTH, 0x4032},
                    ValueCase{"height: 20px", CSS_HEIGHT, 20}, ValueCase{"border-width: 2px", CSS_BORDER_WIDTH, 2},
                    ValueCase{"text-indent: 30%", CSS_TEXT_INDENT, 30}, ValueCase{"text-indent: 100", CSS_TEXT_INDENT, 100},
                    ValueCase{"color: #FF0000", CSS_COLOR, kRedIndex}, ValueCase{"color:#ff0000", CSS_COLOR, kRedIndex},
                    ValueCase{"background-color: #FFFFFF", CSS_BACKGROUND_COLOR, kWhite},
                    ValueCase{"border-color: #000000", CSS_BORDER_COLOR, kBlack},
                    ValueCase{"font-size: x-large", CSS_FONT_SIZE, 3}, ValueCase{"font-size: small", CSS_FONT_SIZE, 0},
                    ValueCase{"font-style: italic", CSS_FONT_STYLE, 2}, ValueCase{"font-family: courier", CSS_FONT_FAMILY, 2},
                    ValueCase{"font-family: times", CSS_FONT_FAMILY, 1}, ValueCase{"font-family: helvetica", CSS_FONT_FAMILY, 0},
                    ValueCase{"font-weight: bold", CSS_FONT_WEIGHT, 1}, ValueCase{"text-decoration: underline", CSS_TEXT_DECORATION, 1},
                    ValueCase{"text-align: center", CSS_TEXT_ALIGN, 2}, ValueCase{"vertical-align: middle", CSS_VERTICAL_ALIGN, 2},
                    ValueCase{"white-space: pre", CSS_WHITE_SPACE, 1}, ValueCase{"border-style: double", CSS_BORDER_STYLE, 4},
                    ValueCase{"background-repeat: no-repeat", CSS_BACKGROUND_REPEAT, 3},
                    ValueCase{"background-attachment: fixed", CSS_BACKGROUND_ATTACHMENT, 1},
                    ValueCase{"color : #000000 ignored ;", CSS_COLOR, kBlack}));

// The address is stored without its quotes, in desc.uris and not in the numeric props.
TEST_F(CssTest, BackgroundImageKeepsTheAddress) {
  ASSERT_EQ(0, parse("body { background-image: url(\"/img/back.bmp\") }"));
  const css_resource& rule = only_rule();
  EXPECT_EQ(1u << CSS_BACKGROUND_IMAGE, rule.desc.mask);
  EXPECT_STREQ("/img/back.bmp", rule.desc.uris);
}

// A shorthand and the four sides it should set. first is the property of the top side; right,
// bottom and left must follow it directly in css_property_type, because the test reaches them as
// first + 1 to first + 3.
struct FrameCase {
  const char* decl;
  css_property_type first;
  uint16_t top, right, bottom, left;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << testing::PrintToString(c.decl); }

class CssFrame : public CssTest, public testing::WithParamInterface<FrameCase> {};

TEST_P(CssFrame, ShorthandSetsFourSides) {
  const FrameCase& c = GetParam();
  ASSERT_EQ(0, parse(std::string("p { ") + c.decl + " }"));
  const css_resource& rule = only_rule();
  // Four adjacent bits starting at first, one for each side.
  EXPECT_EQ(0xFu << c.first, rule.desc.mask) << c.decl;
  EXPECT_EQ(c.top, rule.desc.props[c.first + 0]) << c.decl;
  EXPECT_EQ(c.right, rule.desc.props[c.first + 1]) << c.decl;
  EXPECT_EQ(c.bottom, rule.desc.props[c.first + 2]) << c.decl;
  EXPECT_EQ(c.left, rule.desc.props[c.first + 3]) << c.decl;
}

// Missing sides are taken from the opposite one: "1 2 3" gives left the right value 2, and "2px
// 4px" gives 2, 4, 2, 4. In the padding case the faulty width after the semicolon is dropped and
// leaves no bit in the mask.
INSTANTIATE_TEST_SUITE_P(Shorthands, CssFrame,
                         testing::Values(FrameCase{"margin: 2px 4px", CSS_MARGIN_TOP, 2, 4, 2, 4},
                                         FrameCase{"margin: 3", CSS_MARGIN_TOP, 3, 3, 3, 3},
                                         FrameCase{"margin: 1 2 3", CSS_MARGIN_TOP, 1, 2, 3, 2},
                                         FrameCase{"margin: 1 auto 3 10%", CSS_MARGIN_TOP, 1, 0xFFFF, 3, 0x400A},
                                         FrameCase{"padding:\t5px  6px ; width: x", CSS_PADDING_TOP, 5, 6, 5, 6}));

// The ":focus" suffix is cut from the stored selector and kept as infocus = 1, so "a:focus" is
// listed as "a". Leading blanks, a CRLF line end and a last line without a newline must all be
// accepted.
TEST_F(CssTest, SelectorsAndFocusRules) {
  ASSERT_EQ(0, parse("p.note { font-weight: bold }\n"
                     "  a:focus  { color: #FFFFFF }\n"
                     "#id1 { text-align: right }\r\n"
                     "td   { text-align: left }"));
  const auto list = rule_list();
  ASSERT_EQ(4u, list.size());
  EXPECT_STREQ("p.note", list[0]->selector);
  EXPECT_EQ(0, list[0]->infocus);
  EXPECT_STREQ("a", list[1]->selector);
  EXPECT_EQ(1, list[1]->infocus);
  EXPECT_STREQ("#id1", list[2]->selector);
  EXPECT_STREQ("td", list[3]->selector);
  EXPECT_TRUE(posted.empty());
}

// A rule is added to the list only if at least one declaration was usable; empty declarations and
// a refused value leave nothing to store.
TEST_F(CssTest, RuleWithoutUsableDeclarationIsDropped) {
  ASSERT_EQ(0, parse("p { ; ;; }\nq { color: blue }"));
  EXPECT_TRUE(rule_list().empty());
}

// A faulty sheet with the one message it should post and the error code it should leave behind.
struct FaultCase {
  const char* sheet;
  const char* message;  // the posted text, address "/s.css"
  int code;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << testing::PrintToString(c.sheet); }

class CssFault : public CssTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(CssFault, FaultySheetPostsOneLine) {
  const FaultCase& c = GetParam();
  ASSERT_EQ(0, parse(c.sheet));
  EXPECT_TRUE(rule_list().empty()) << c.sheet;
  ASSERT_EQ(1u, posted.size()) << c.sheet;
  EXPECT_EQ(0u, posted[0].severity);
  EXPECT_EQ(tracelog_module_name(TML_PARSER), posted[0].module);
  EXPECT_EQ(c.message, posted[0].message) << c.sheet;
  // An error code that is already set is kept, so this check relies on cvbr_error_code being clear
  // when a case starts.
  EXPECT_EQ(c.code, cvbr_error_code) << c.sheet;
}

// The # operator turns the arguments into text, so they must be written as literal numbers; a
// variable would put its name into the message. A property fault carries a line and a column, the
// other two a line alone.
#define DECL_FAULT(line, pos) "CSS property/value unrecognized\nURI: /s.css\nLine: " #line " Pos: " #pos
#define LINE_FAULT(line) "No/invalid CSS declaration found\nURI: /s.css\nLine: " #line
#define EMPTY_FAULT(line) "CSS selector/declaration empty\nURI: /s.css\nLine: " #line

INSTANTIATE_TEST_SUITE_P(
    Faults, CssFault,
    testing::Values(
        FaultCase{"p { color: #12345 }", DECL_FAULT(1, 12), -32345},  // five digits
        FaultCase{"p { color: #1234567 }", DECL_FAULT(1, 12), -32345},
        FaultCase{"p { color: #GG0000 }", DECL_FAULT(1, 12), -32345},
        FaultCase{"p { color: red }", DECL_FAULT(1, 12), -32345},
        FaultCase{"p { color: }", DECL_FAULT(1, 12), -32345},
        FaultCase{"p { text-indent: 101 }", DECL_FAULT(1, 18), -32345},
        FaultCase{"p { text-indent: 5px }", DECL_FAULT(1, 18), -32345},
        FaultCase{"p { width: 16384 }", DECL_FAULT(1, 12), -32345},
        FaultCase{"p { width: 99999999999 }", DECL_FAULT(1, 12), -32345},
        FaultCase{"p { width: 5em }", DECL_FAULT(1, 12), -32345},
        FaultCase{"p { width: -1 }", DECL_FAULT(1, 12), -32345},
        FaultCase{"p { font-size: huge }", DECL_FAULT(1, 16), -32345},
        FaultCase{"p { font-weight: Bold }", DECL_FAULT(1, 18), -32345},
        FaultCase{"p { margin: 1 2 3 4 5 }", DECL_FAULT(1, 13), -32345},
        FaultCase{"p { margin: 1 2x }", DECL_FAULT(1, 13), -32345},
        FaultCase{"p { background-image: url(a.bmp) }", DECL_FAULT(1, 23), -32345},
        FaultCase{"p { background-image: url(\"a.bmp\" }", DECL_FAULT(1, 23), -32345},
        FaultCase{"p { colour: #000000 }", DECL_FAULT(1, 5), -32345},
        FaultCase{"p { color #000000 }", DECL_FAULT(1, 5), -32345},
        FaultCase{"\n\n  \np { x: 1 }", DECL_FAULT(4, 5), -32345},
        FaultCase{"p color: #000000 }", LINE_FAULT(1), -32343},
        FaultCase{"p { color: #000000", LINE_FAULT(1), -32343},
        FaultCase{"p {\ncolor: #000000 }", LINE_FAULT(1), -32343},  // and line 2, not posted
        FaultCase{"p { color: #000000 } q { color: #000000 }", LINE_FAULT(1), -32343},
        FaultCase{"abcdefghij.abcdefghij.abcdefghij.abcdefghij.abcde { color: #000000 }", LINE_FAULT(1),
                  -32343},  // 49 characters
        FaultCase{" { color: #000000 }", EMPTY_FAULT(1), -32344},
        FaultCase{":focus { color: #000000 }", EMPTY_FAULT(1), -32344},
        FaultCase{"p {  }", EMPTY_FAULT(1), -32344},
        FaultCase{"x {  }\np { color: red }", EMPTY_FAULT(1), -32344}));  // two faulty lines, one post

TEST_F(CssTest, LongestSelectorAndAddressFit) {
  const std::string selector(CSS_SELECTOR_MAX, 's');
  const std::string address(URL_MAX_LENGTH, 'u');
  ASSERT_EQ(0, parse(selector + " { background-image: url(\"" + address + "\") }\n" + "p { background-image: url(\"" +
                     address + "u\") }"));
  const css_resource& rule = only_rule();
  EXPECT_EQ(selector, rule.selector);
  EXPECT_EQ(address, rule.desc.uris);
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ(DECL_FAULT(2, 23), posted[0].message);
}

// Parsing resumes after the next semicolon, so weight and width survive between two faulty
// declarations. Only the first fault, the colour at column 12, is posted; the bad text-align
// passes silently.
TEST_F(CssTest, FaultyDeclarationCostsOnlyItself) {
  ASSERT_EQ(0, parse("p { color: #zzzzzz; font-weight: bold;; text-align: nowhere; width: 4 }"));
  const css_resource& rule = only_rule();
  EXPECT_EQ((1u << CSS_FONT_WEIGHT) | (1u << CSS_WIDTH), rule.desc.mask);
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ(DECL_FAULT(1, 12), posted[0].message);
}

// An earlier code must survive, so that the operation reports its first cause. The new fault is
// still posted as a message.
TEST_F(CssTest, FirstErrorOfTheOperationIsKept) {
  cvbr_error_code = -33007;
  ASSERT_EQ(0, parse("p { color: red }"));
  EXPECT_EQ(-33007, cvbr_error_code);
  EXPECT_EQ(1u, posted.size());
}

TEST_F(CssTest, ReadsNothingPastTheText) {
  // Exactly sized heap copies: the sanitizer sees any read past the end.
  for (const std::string text : {"p { color: #FF00", "p { color: #FF0000 }", "p { margin: 1 2 ", "p", "p {", "p{}"}) {
    // The copy leaves out the closing zero that a std::string has, so a parser that looked for a
    // terminator instead of using the view's length would run off the block.
    const auto copy = std::make_unique<char[]>(text.size());
    std::memcpy(copy.get(), text.data(), text.size());
    EXPECT_EQ(0, parse(std::string_view(copy.get(), text.size()))) << text;
  }
  // Of the six texts just "p { color: #FF0000 }" is a complete rule with a declaration; the
  // cut-off ones and the empty "p{}" add nothing.
  EXPECT_EQ(1u, rule_list().size());
}

// On a true colour screen the 24-bit value is stored as it is. The palette must not be read at
// all, not even for a colour such as red that it contains.
TEST_F(CssTest, TrueColourScreenKeepsTheValue) {
  terminal_info.capabilities = HW_TRUE_COLOR_SCR;
  ASSERT_EQ(0, parse("p { color: #123456; border-color: #FF0000 }"));
  const css_resource& rule = only_rule();
  EXPECT_EQ(0x123456u, rule.desc.props[CSS_COLOR]);
  EXPECT_EQ(0xFF0000u, rule.desc.props[CSS_BORDER_COLOR]);
  EXPECT_EQ(0, palette_reads);
}

// The list head must remain usable after freeing, since TearDown calls css_free_list on the same,
// now empty list again.
TEST_F(CssTest, FreeListEmptiesIt) {
  ASSERT_EQ(0, parse("p { color: #000000 }\nq { color: #000000 }"));
  EXPECT_EQ(2u, rule_list().size());
  css_free_list(&rules);
  EXPECT_TRUE(list_empty(&rules));
}

}  // namespace
