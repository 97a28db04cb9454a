/*
 * Checks how css_load gathers the style rules of a page: the embedded sheet first, then the linked
 * style sheets in link order, appended to one rule list. The fixture's fake page cache serves the
 * texts and records which links were fetched. Failing sheets give an error code but do not stop
 * the sheets after them.
 */
#include <deque>
#include <string>

#include "tests/browser/tmlparse/css_fixture.h"

namespace {

class CssLoad : public CssTest {
 protected:
  // Unlinks the nodes while store still owns them, before the base class tears down the rest.
  void TearDown() override {
    while (!list_empty(&links)) list_del(links.next);
    CssTest::TearDown();
  }

  void link(const char* href, uint8_t rev) {
    tml_resource_struct& r = store.emplace_back();
    std::strncpy(r.href, href, sizeof r.href - 1);
    r.rev = rev;
    list_add_tail(&r.list, &links);
  }

  std::vector<std::string> selectors() const {
    std::vector<std::string> out;
    for (const css_resource* r : rule_list()) out.emplace_back(r->selector);
    return out;
  }

  // The list links point into these elements. A deque does not move existing elements when it
  // grows at the end, whereas a vector could and would leave the links dangling.
  std::deque<tml_resource_struct> store;
  list_head links;
};

TEST_F(CssLoad, EmbeddedSheetThenLinkedSheetsInOrder) {
  sheets[CSS_EMBEDDED_URI] = "emb { color: #000000 }\n";
  sheets["/s/b.css"] = "b1 { color: #000000 }\nb2 { color: #000000 }";
  sheets["/s/a.css"] = "a1 { color: #000000 }";
  // This address is readable on purpose: if the TML link were taken for a style sheet, the
  // selector "not" would show up in the result.
  sheets["/s/page.tml"] = "not { color: #000000 }";
  link("/s/b.css", HTTP_LINK_STYLESHEET);
  link("/s/page.tml", HTTP_LINK_TML);
  link("/s/img.lib", HTTP_LINK_IMAGE_LIB);
  link("/s/a.css", HTTP_LINK_STYLESHEET);
  EXPECT_EQ(0, css_load(&links, &rules));
  EXPECT_EQ((std::vector<std::string>{"emb", "b1", "b2", "a1"}), selectors());
  EXPECT_EQ((std::vector<std::string>{"/s/b.css", "/s/a.css"}), fetched);
}

TEST_F(CssLoad, FaultsArePostedWithTheSheetAddress) {
  sheets[CSS_EMBEDDED_URI] = "emb { color: #000000 }\nbad { color: red }";
  sheets["/s/a.css"] = "a { x: 1 }";
  link("/s/a.css", HTTP_LINK_STYLESHEET);
  EXPECT_EQ(0, css_load(&links, &rules));
  ASSERT_EQ(2u, posted.size());  // one per sheet
  // Positions count from 1. In "bad { color: red }" the refused value starts at column 14, while
  // an unknown property such as x is reported at its name, column 5.
  EXPECT_EQ("CSS property/value unrecognized\nURI: emb://embedded.css\nLine: 2 Pos: 14", posted[0].message);
  EXPECT_EQ("CSS property/value unrecognized\nURI: /s/a.css\nLine: 1 Pos: 5", posted[1].message);
}

TEST_F(CssLoad, FetchFailureIsAnHttpError) {
  // An empty entry reads as zero bytes and not as a failure, so the error code below comes from
  // the unreachable link alone.
  sheets[CSS_EMBEDDED_URI] = "";
  sheets["/s/b.css"] = "b { color: #000000 }";
  link("/s/a.css", HTTP_LINK_STYLESHEET);
  link("/s/b.css", HTTP_LINK_STYLESHEET);
  unreachable.insert("/s/a.css");
  EXPECT_EQ(-32342, css_load(&links, &rules));
  EXPECT_EQ((std::vector<std::string>{"b"}), selectors());
}

TEST_F(CssLoad, UnreadableSheetIsAReadError) {
  sheets["/s/a.css"] = "a { color: #000000 }";
  link("/s/a.css", HTTP_LINK_STYLESHEET);
  EXPECT_EQ(-32341, css_load(&links, &rules));  // no embedded sheet
  EXPECT_EQ((std::vector<std::string>{"a"}), selectors());

  EXPECT_EQ(-32341, load_css_file("/s/missing.css", &rules));
}

TEST_F(CssLoad, EmptySheetAddsNothing) {
  sheets[CSS_EMBEDDED_URI] = "";
  EXPECT_EQ(0, css_load(&links, &rules));
  EXPECT_TRUE(list_empty(&rules));
}

// Without hooks the result is the read error -32341, not the fetch error -32342.
TEST_F(CssLoad, WithoutPageCacheNothingLoads) {
  http_set_fetch_hooks({});
  link("/s/a.css", HTTP_LINK_STYLESHEET);
  EXPECT_EQ(-32341, css_load(&links, &rules));
  EXPECT_TRUE(list_empty(&rules));
}

}  // namespace
