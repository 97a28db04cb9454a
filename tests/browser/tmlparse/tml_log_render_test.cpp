/*
 * Renders log records and a post through small layouts with tml_parse_log, and checks the texts
 * that come out, the bytes consumed and the error codes. A test opens a layout into the fixture's
 * display, then calls render(), which hands over the data, reads the output back with ScrBodyWalk
 * and returns the result. The display belongs to the fixture: TearDown finalizes the one still
 * held, so a test that opens a second layout finalizes the first itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/tmlparse/tml_log_render.h"
#include "tests/browser/tmlparse/log_cases_fixture.h"
#include "tests/browser/tmlparse/scr_body_walk.h"
#include "tests/varlib/varlib_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Texts = std::vector<std::string>;

class TmlLogRender : public VarlibTest {
 protected:
  void SetUp() override {
    VarlibTest::SetUp();
    scope = scope_of("svc");
    ASSERT_EQ(0, declare_string(scope, "v", ""));
    ASSERT_EQ(0, declare_string(scope, "w", ""));
    // Declared empty, so a text seen in a rendered post was put there by the rendering.
    for (const char* name : {"cvbr.posts_print.id", "cvbr.posts_print.uri", "cvbr.posts_print.desc",
                             "cvbr.posts_print.var_name", "cvbr.posts_print.var_val"}) {
      ASSERT_EQ(0, declare_string(system_scope, name, ""));
    }
  }
  void TearDown() override {
    tml_log_parse_finalize(display);
    VarlibTest::TearDown();
  }

  void open(const char* layout) {
    const Bytes bytes = log_case(layout);
    display = tml_log_parse_init(scope, 1, "", bytes.data(), static_cast<int>(bytes.size()), 2);
    ASSERT_NE(nullptr, display);
  }
  // Renders `data` into `outsize` bytes: the result, *consumed, and the texts written.
  int render(Bytes data, int outsize, int* consumed, Texts* texts, log_type type = GENERAL_LOG) {
    // Filled with zeros anew, so bytes of an earlier render cannot be read back as this one's.
    out.assign(static_cast<std::size_t>(outsize), 0);
    *consumed = static_cast<int>(data.size());
    // consumed goes in as the length of the data and comes back as the bytes used.
    const int rc = tml_parse_log(display, data.empty() ? nullptr : data.data(), consumed, out.data(), outsize, type,
                                 "http://gw/p", "svc", "sale");
    // A positive result is the length written; on a failure texts keeps what it held, so the
    // result has to be looked at first.
    if (rc > 0) {
      const ScrBodyWalk walk = ScrBodyWalk::run(out, 0, static_cast<std::size_t>(rc));
      EXPECT_EQ("", walk.fault);
      *texts = walk.texts();
    }
    return rc;
  }
  static Bytes record(const std::string& v) {
    // One variable v in a record: a three-letter value makes 10 + 3 + 3 = 16 bytes, the last two
    // closing the attributes and the record.
    Bytes out = {0x5B, 0xA7, 0x20, 0x03, 'v', 0x00, 0x33, 0x99, 0x36, 0x03};
    out.insert(out.end(), v.begin(), v.end());
    out.insert(out.end(), {0x00, 0x01, 0x01});
    return out;
  }

  tml_scope* scope = nullptr;
  tml_log_ctx* display = nullptr;
  Bytes out;
};

TEST_F(TmlLogRender, NoDataIsOneSpace) {
  open("lay_value");
  int consumed = -1;
  Texts texts;
  const int len = render({}, 256, &consumed, &texts);
  ASSERT_GT(len, 0);
  EXPECT_EQ(0, consumed);
  EXPECT_EQ(Texts{" "}, texts);
}

TEST_F(TmlLogRender, RecordsInOrderUntilTheOutputIsFull) {
  open("lay_value");
  Bytes log;
  for (const char* v : {"one", "two", "six"}) {
    const Bytes r = record(v);
    log.insert(log.end(), r.begin(), r.end());
  }
  int consumed = 0;
  Texts texts;
  const int all = render(log, 1024, &consumed, &texts);
  ASSERT_GT(all, 0);
  EXPECT_EQ(static_cast<int>(log.size()), consumed);
  EXPECT_EQ((Texts{"one", "two", "six"}), texts);
  // Values of equal length give records of equal size, so a third of the output is the room one
  // record takes.
  ASSERT_EQ(0, all % 3);
  const int each = all / 3;

  // Room for two records (a buffer keeps one byte free): two are consumed.
  EXPECT_EQ(2 * each, render(log, 2 * each + 1, &consumed, &texts));
  EXPECT_EQ(static_cast<int>(2 * record("one").size()), consumed);
  EXPECT_EQ((Texts{"one", "two"}), texts);

  // No room for the first: nothing is consumed.
  EXPECT_EQ(-32306, render(log, each, &consumed, &texts));
  EXPECT_EQ(0, consumed);
}

TEST_F(TmlLogRender, LayoutFaults) {
  open("lay_unknown");
  int consumed = 0;
  Texts texts;
  EXPECT_EQ(-32313, render(record("abc"), 1024, &consumed, &texts));
  tml_log_parse_finalize(display);
  open("lay_fixed");
  // A record that is no record: nothing to show it from.
  EXPECT_EQ(-32314, render(Bytes{0x5C, 0x01}, 1024, &consumed, &texts));
  EXPECT_EQ(-32324, render(Bytes{0x00, 0x00}, 1024, &consumed, &texts));
  ASSERT_GT(render(record("abc"), 1024, &consumed, &texts), 0);
  EXPECT_EQ(Texts{"fixed"}, texts);
  EXPECT_EQ(nullptr, tml_log_parse_init(scope, 1, "", nullptr, 0, 1));
}

// The post holds a = 1 and b = 2, so what b shows comes before what a shows; lay_posts_row gives
// the values alone.
TEST_F(TmlLogRender, PostedVariablesFromTheLastToTheFirst) {
  const struct {
    const char* layout;
    Texts texts;
  } cases[] = {
      {"lay_posts", {"7", "b", "2", "a", "1", "http://gw/p"}},
      {"lay_posts_span", {"b", "a", "sale"}},
      {"lay_posts_row", {"2", "1"}},
  };
  for (const auto& c : cases) {
    open(c.layout);
    const Bytes post = log_case("post_two");
    int consumed = 0;
    Texts texts;
    ASSERT_GT(render(post, 2048, &consumed, &texts, POSTS_LOG), 0) << c.layout;
    EXPECT_EQ(c.texts, texts) << c.layout;
    // The length read does not count the header.
    EXPECT_EQ(static_cast<int>(post.size()) - 4, consumed);
    // Twice: the repetition starts again from the last variable.
    ASSERT_GT(render(post, 2048, &consumed, &texts, POSTS_LOG), 0) << c.layout;
    EXPECT_EQ(c.texts, texts) << c.layout;
    tml_log_parse_finalize(display);
    // Cleared so that TearDown does not finalize the same display a second time.
    display = nullptr;
  }
}

}  // namespace
