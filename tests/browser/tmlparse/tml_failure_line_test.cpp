// The line a failed compile leaves for the user: an element out of place is
// named with the element it stands in; other faults keep the attribute.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "browser/tmlparse/bxml_errors.h"
#include "browser/tmlparse/tml_compile.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "tests/browser/tmlparse/bxml_doc.h"
#include "tests/browser/tmlparse/tml_compile_fixture.h"

namespace {

TEST_F(TmlCompileTest, TheFailureLineSaysWhereAMisplacedElementStands) {
  const struct {
    const char* page;
    int code;
    const char* line;
  } cases[] = {
      {"misplaced_in_screen", BXML_ERR_UNKNOWN_ELEMENT,
       "Unknown element or element is not allowed here (-32314) at <baddata> in <screen>"},
      {"misplaced_in_tform", BXML_ERR_UNKNOWN_ELEMENT,
       "Unknown element or element is not allowed here (-32314) at <p> in <tform>"},
      // The inner table holds it, and elements of the second page are named.
      {"misplaced_in_table", BXML_ERR_UNKNOWN_ELEMENT, "(-32314) at <screen> in <table>"},
      {"misplaced_in_condition", BXML_ERR_UNKNOWN_ELEMENT, "(-32314) at <display> in <condition>"},
      {"callfunc_unknown", -32308, "at <call_func> attribute name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    tml_forget_failure();
    EXPECT_EQ(c.code, compile(c.page));
    EXPECT_EQ(c.code, tml_last_failure().code);
    EXPECT_NE(tml_last_failure().line.find(c.line), std::string::npos) << tml_last_failure().line;
    EXPECT_EQ(tml_last_failure().line.find("attribute unknown"), std::string::npos) << tml_last_failure().line;
  }
}

// The walk keeps the open elements over texts, opaques, attributes and page
// switches, and gives the page in force back.
TEST(EnclosingElement, FollowsTheNestingToTheOffset) {
  // <tml><screen id=".."><display>text<p/>...: codes with content set 0x40,
  // with attributes 0x80.
  std::vector<uint8_t> bytes{0x03, 0x01, 0x04, 0x00};
  const auto tag = [](uint16_t code, bool attrs, bool content) {
    return static_cast<uint8_t>((code & 0x3F) | (attrs ? 0x80 : 0) | (content ? 0x40 : 0));
  };
  bytes.push_back(tag(element_tml, false, true));
  const std::size_t screen_at = bytes.size();
  bytes.push_back(tag(element_screen, true, true));
  const std::vector<uint8_t> id = attr_str(0x05, "s1");
  bytes.insert(bytes.end(), id.begin(), id.end());
  bytes.push_back(BXML_END);
  bytes.push_back(tag(element_display, false, true));
  append_str_i(bytes, "text");
  bytes.push_back(tag(element_p, false, false));
  const std::size_t p_at = bytes.size() - 1;
  bytes.insert(bytes.end(), {0xC3, 0x02, 0xAA, 0xBB});  // an opaque
  const std::size_t switch_at = bytes.size();
  bytes.insert(bytes.end(), {0x00, 0x01, tag(element_trans_new, false, false), 0x00, 0x00});
  const std::size_t after_display_at = bytes.size() + 1;
  bytes.insert(bytes.end(), {BXML_END, tag(element_p, false, false), BXML_END, BXML_END});

  BxmlDoc doc(bytes);
  parse_set_codepage(1);
  const uint8_t* from = doc.bytes.data() + 4;
  EXPECT_EQ(element_tml, bxml_enclosing_element(&doc.ps, from, static_cast<uint32_t>(screen_at)));
  EXPECT_EQ(element_display, bxml_enclosing_element(&doc.ps, from, static_cast<uint32_t>(p_at)));
  EXPECT_EQ(element_display, bxml_enclosing_element(&doc.ps, from, static_cast<uint32_t>(switch_at)));
  EXPECT_EQ(element_screen, bxml_enclosing_element(&doc.ps, from, static_cast<uint32_t>(after_display_at)));
  // The root stands in nothing; an offset inside a text is no element's.
  EXPECT_EQ(65535, bxml_enclosing_element(&doc.ps, from, 4));
  EXPECT_EQ(65535, bxml_enclosing_element(&doc.ps, from, static_cast<uint32_t>(p_at - 2)));
  EXPECT_EQ(65535, bxml_enclosing_element(&doc.ps, from, static_cast<uint32_t>(bytes.size() + 10)));
  EXPECT_EQ(1, parse_get_codepage());
  EXPECT_EQ(doc.bytes.data(), doc.ps.p);
  parse_set_codepage(0);
}

}  // namespace
