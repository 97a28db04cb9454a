/*
 * Checks how the reader finds its way through elements: get_elem peeks at the next tag, eat_attr
 * steps over one attribute and eat_elem over a whole element with all it contains. They share the
 * position p in the parser state and a current code page kept outside it, which a switch inside
 * the document changes and parser_init sets back to 0. Since get_elem stops on the tag, a caller
 * has to move p past it before reading on. The tables list raw bytes with the expected result and
 * the offset where p must end up.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "tests/browser/tmlparse/bxml_doc.h"

namespace {

struct ElemCase {
  const char* what;
  std::vector<uint8_t> bytes;
  int result;
  std::size_t p_after;  // offset of p afterwards
  const char* name;     // get_element_name of the result, or null
};

// gtest finds this overload by the argument's type and prints the case's name in a failure, not
// the raw bytes of the struct.
void PrintTo(const ElemCase& c, std::ostream* os) { *os << c.what; }

class GetElemTable : public testing::TestWithParam<ElemCase> {};

// An element code is the low six bits of the tag plus 256 times the page: 0x6B gives 0x2B on page
// 0, and 0x45 after a switch to page 1 gives 0x105. A page switch is consumed, so p ends at 2
// there, but only when a tag follows: a switch cut short leaves p at 0.
TEST_P(GetElemTable, PeeksTheElement) {
  const ElemCase& c = GetParam();
  BxmlDoc doc(c.bytes);
  EXPECT_EQ(c.result, get_elem(&doc.ps)) << c.what;
  EXPECT_EQ(c.p_after, doc.offset()) << c.what;
  if (c.name != nullptr) {
    EXPECT_STREQ(c.name, get_element_name(static_cast<uint16_t>(c.result)));
  }
  // Element codes lie above BXML_ELEM_END; END itself and the errors do not, and for these no
  // element is recorded.
  if (c.result > BXML_ELEM_END) {
    EXPECT_EQ(c.result, doc.ps.elem_last);
    EXPECT_EQ(255, doc.ps.attr_last);
    // The offset is where the element begins, counting a page switch in front of its tag, so it is
    // 0 even when p has moved to 2.
    EXPECT_EQ(0u, doc.ps.elem_off);
  } else {
    EXPECT_EQ(65535, doc.ps.elem_last);
    EXPECT_EQ(65535, doc.ps.attr_last);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, GetElemTable,
    testing::Values(ElemCase{"screen with content", {0x6B, 0x01}, element_screen, 0, "screen"},
                    ElemCase{"page 1 element", {0x00, 0x01, 0x45, 0x01}, element_trans_new, 2, "unknown"},
                    ElemCase{"END", {0x01}, BXML_ELEM_END, 0, nullptr},
                    ElemCase{"empty document", {}, BXML_ERR_UNEXPECTED_END, 0, nullptr},
                    ElemCase{"switch without page", {0x00}, BXML_ERR_UNEXPECTED_END, 0, nullptr},
                    ElemCase{"switch without tag", {0x00, 0x01}, BXML_ERR_UNEXPECTED_END, 0, nullptr},
                    ElemCase{"layout with attributes", {0xBD}, element_layout, 0, "layout"},
                    ElemCase{"unnamed page-0 code", {0x3E}, element_strtemplate, 0, "unknown"},
                    ElemCase{"any byte is a tag", {0x02}, 2, 0, "unknown"}));

// With their two top bits masked off these tags give code 1, the same number as the END byte. They
// must come back as an error, though elem_last still records the 1. On page 1 the code is 0x101,
// which cannot be mixed up with END, so it is returned.
TEST(GetElem, TagOfCodeOneIsNotTakenForEnd) {
  for (const uint8_t tag : {0x41, 0x81, 0xC1}) {
    BxmlDoc doc{tag, 0x01};
    EXPECT_EQ(BXML_ERR_UNKNOWN_ELEMENT, get_elem(&doc.ps)) << int{tag};
    EXPECT_EQ(0u, doc.offset());
    EXPECT_EQ(1, doc.ps.elem_last);
  }
  BxmlDoc page1{0x00, 0x01, 0x41, 0x01};
  EXPECT_EQ(0x101, get_elem(&page1.ps));
}

TEST(GetElem, PageStaysUntilTheNextSwitchOrInit) {
  BxmlDoc doc{0x00, 0x01, 0x05, 0x05, 0x00, 0x00, 0x05};
  EXPECT_EQ(0x105, get_elem(&doc.ps));
  // The peek left p on the tag, so the test steps over that one byte itself.
  doc.ps.p += 1;
  EXPECT_EQ(0x105, get_elem(&doc.ps));
  EXPECT_EQ(3u, doc.ps.elem_off);
  doc.ps.p += 1;
  EXPECT_EQ(element_a, get_elem(&doc.ps));
  // The switch at offset 4 belongs to this element, whose tag is at 6.
  EXPECT_EQ(4u, doc.ps.elem_off);

  // Page 1 is set by hand and the parser started again on the single byte 0x05: reading it as a,
  // not as 0x105, shows that parser_init goes back to page 0.
  parse_set_codepage(1);
  parser_init(&doc.ps, doc.bytes.data() + 2, 1, nullptr);
  EXPECT_EQ(element_a, get_elem(&doc.ps));
}

// The base URL keeps the directory with its closing slash and drops the file name and the
// fragment. Without a URI it is an empty string, not null.
TEST(ParserInit, SetsTheStartState) {
  BxmlDoc doc({0x03, 0x01, 0x04, 0x00}, "/vas/services/idle.tml#startup");
  EXPECT_EQ(doc.bytes.data(), doc.ps.content);
  EXPECT_EQ(doc.bytes.data(), doc.ps.p);
  EXPECT_EQ(doc.bytes.data() + 4, doc.ps.limit);
  EXPECT_STREQ("/vas/services/", doc.ps.base_url);
  EXPECT_EQ(nullptr, doc.ps.buf_start);
  EXPECT_EQ(nullptr, doc.ps.scope);
  EXPECT_EQ(nullptr, doc.ps.attrs);
  EXPECT_EQ(0u, doc.ps.elem_off);

  BxmlDoc no_uri({0x05});
  EXPECT_STREQ("", no_uri.ps.base_url);
}

// An element with attributes (one of each value kind), two child elements
// and a string, followed by a marker byte.
std::vector<uint8_t> element_with_children() {
  std::vector<uint8_t> doc{0xE5};  // a, attributes and content
  const auto name = attr_str(attr_name, "x");
  doc.insert(doc.end(), name.begin(), name.end());
  doc.insert(doc.end(), {attr_type, attrvalue_string});
  // The length byte 2 covers 0x01 and 0x03, the same values as END and STR_I. Skipping that
  // ignored the length would end the attribute list here.
  doc.insert(doc.end(), {attr_value, BXML_OPAQUE, 0x02, 0x01, 0x03});  // bytes that look like tokens
  doc.push_back(BXML_END);
  doc.push_back(0x08);  // br, empty
  append_str_i(doc, "text");
  doc.insert(doc.end(), {0x00, 0x01, 0x45, 0x01});  // trans_new with empty content
  doc.push_back(BXML_END);
  doc.push_back(0x2A);  // marker: the next element
  return doc;
}

TEST(EatElem, SkipsAttributesChildrenStringsAndItsEnd) {
  BxmlDoc doc(element_with_children());
  ASSERT_EQ(0, eat_elem(&doc.ps));
  // The element takes 25 of the 26 bytes, so p must stop on the marker.
  EXPECT_EQ(doc.bytes.size() - 1, doc.offset());
  EXPECT_EQ(1, parse_get_codepage());  // the switch inside applies to what follows
}

TEST(EatElem, EveryTruncationIsTheEndOfTheDocument) {
  const std::vector<uint8_t> full = element_with_children();
  // The loop stops short of size - 1, because a cut of that length loses only the marker and
  // leaves a complete element, which would succeed.
  for (std::size_t len = 1; len < full.size() - 1; ++len) {
    std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len));
    BxmlDoc doc(cut);
    EXPECT_EQ(BXML_ERR_UNEXPECTED_END, eat_elem(&doc.ps)) << len;
    EXPECT_LE(doc.offset(), len);
  }
}

// With 200000 open elements, a skipper that called itself for each level would risk running out of
// stack.
TEST(EatElem, DeepNestingNeedsNoStack) {
  constexpr std::size_t kDepth = 200000;
  std::vector<uint8_t> bytes(2 * kDepth, BXML_END);
  std::fill_n(bytes.begin(), kDepth, 0x45);  // a with content, nested
  BxmlDoc doc(bytes);
  EXPECT_EQ(0, eat_elem(&doc.ps));
  EXPECT_EQ(bytes.size(), doc.offset());

  // One END fewer leaves the outermost element open, so the end of the bytes is now an error.
  bytes.pop_back();
  BxmlDoc open(bytes);
  EXPECT_EQ(BXML_ERR_UNEXPECTED_END, eat_elem(&open.ps));
}

struct AttrCase {
  const char* what;
  std::vector<uint8_t> bytes;
  int result;
  std::size_t p_after;
};

void PrintTo(const AttrCase& c, std::ostream* os) { *os << c.what; }

class EatAttrTable : public testing::TestWithParam<AttrCase> {};

// Reading begins at the attribute's start byte and covers the code and one value: the opaque case
// takes code, 0xC3, length 2 and two bytes, ending at 5. On failure p stays on the start byte,
// even if part of the value was there.
TEST_P(EatAttrTable, StepsOverOneValue) {
  const AttrCase& c = GetParam();
  BxmlDoc doc(c.bytes);
  EXPECT_EQ(c.result, eat_attr(&doc.ps)) << c.what;
  EXPECT_EQ(c.p_after, doc.offset()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, EatAttrTable,
    testing::Values(
        AttrCase{"value token", {0x33, 0x99, 0x01}, 0, 2},
        AttrCase{"inline string", {0x20, 0x03, 'a', 0x00, 0x01}, 0, 4},
        AttrCase{"opaque", {0x36, 0xC3, 0x02, 0x01, 0x01, 0x01}, 0, 5},
        AttrCase{"unterminated string", {0x20, 0x03, 'a'}, BXML_ERR_UNEXPECTED_END, 0},
        AttrCase{"opaque longer than the document", {0x36, 0xC3, 0x03, 0x01}, BXML_ERR_UNEXPECTED_END, 0},
        AttrCase{"no value", {0x20}, BXML_ERR_UNEXPECTED_END, 0},
        AttrCase{"not a value", {0x20, 0x01}, BXML_ERR_GET_STRING, 0}));

}  // namespace
