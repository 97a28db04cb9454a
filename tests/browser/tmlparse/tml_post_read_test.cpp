/*
 * Checks reading posts and log records back into name and value pairs, searching a log backwards
 * for a record's start, writing a log post's header and footer, and submitting a post. The reading
 * tests take byte cases by name, spoil some of them and compare error codes. The submit tests put
 * PostDouble behind the four entries through which tml_post_submit gets a buffer, asks the mode,
 * sends and releases. PostDouble counts in static members, so the fixture resets the counts before
 * each test and takes the double out after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "browser/tmlparse/post_sender.h"
#include "browser/tmlparse/tml_post.h"
#include "browser/tmlparse/tml_post_read.h"
#include "tests/browser/tmlparse/log_cases_fixture.h"
#include "tests/varlib/varlib_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Keeps only names and values, in the list's order, so that a whole list can be compared at once.
Pairs pairs_of(const tml_logvars& vars) {
  Pairs out;
  for (const auto& item : vars.vars) out.emplace_back(item.name, item.value);
  return out;
}

TEST(TmlPostRead, ListsAPostsFieldsThenItsVariables) {
  Bytes post = log_case("post_two");
  tml_logvars vars;
  // The result counts the bytes after the four-byte header.
  ASSERT_EQ(static_cast<int>(post.size()) - 4,
            tml_parse_tmlpost(post.data(), static_cast<int>(post.size()), "http://gw/p", &vars, "svc", "sale"));
  const Pairs expected = {{"cvbr.posts_print.date", "01 02 2026 10:11:12 GMT"},
                          {"cvbr.posts_print.id", "7"},
                          {"cvbr.posts_print.uri", "http://gw/p"},
                          {"cvbr.posts_print.service", "svc"},
                          {"cvbr.posts_print.desc", "sale"},
                          {"cvbr.posts_print.var_name", "a"},
                          {"cvbr.posts_print.var_val", "1"},
                          {"cvbr.posts_print.var_name", "b"},
                          {"cvbr.posts_print.var_val", "2"}};
  EXPECT_EQ(expected, pairs_of(vars));
  EXPECT_EQ(2, vars.post_vars_num);
  // The third argument counts equal names from 1: the second is b, and a third does not exist.
  EXPECT_STREQ("b", vars.find("cvbr.posts_print.var_name", 2));
  EXPECT_EQ(nullptr, vars.find("cvbr.posts_print.var_name", 3));

  // Unknown texts are empty; "deny" is a cache value as good as "allow".
  Bytes deny = log_case("post_deny");
  // The list filled above is used again: finding 8 and one variable shows that the earlier post's
  // entries are gone.
  ASSERT_GT(tml_parse_tmlpost(deny.data(), static_cast<int>(deny.size()), nullptr, &vars, nullptr, nullptr), 0);
  EXPECT_STREQ("", vars.find("cvbr.posts_print.uri"));
  EXPECT_STREQ("8", vars.find("cvbr.posts_print.id"));
  EXPECT_EQ(1, vars.post_vars_num);
}

TEST(TmlPostRead, RefusesFaultyPosts) {
  const struct {
    const char* name;
    int code;
  } cases[] = {
      {"post_no_itid", -32310}, {"post_no_id", -32310},     {"post_bad_cache", -32308},
      {"post_bad_attr", -32309}, {"post_bad_header", -32315}, {"post_root_logrec", -32314},
      {"post_no_value", -32308}, {"post_var_content", -32307}, {"post_foreign_child", -32314},
  };
  for (const auto& c : cases) {
    Bytes post = log_case(c.name);
    tml_logvars vars;
    EXPECT_EQ(c.code, tml_parse_tmlpost(post.data(), static_cast<int>(post.size()), "u", &vars, "s", "d")) << c.name;
  }
  // Five bytes are no post, even with the right header.
  Bytes five = {0x03, 0x01, 0x04, 0x00, 0xF8};
  tml_logvars vars;
  EXPECT_EQ(-32315, tml_parse_tmlpost(five.data(), 5, "u", &vars, "s", "d"));
  EXPECT_EQ(-32315, tml_parse_tmlpost(nullptr, 0, "u", &vars, "s", "d"));
}

TEST(TmlPostRead, ReadsOneRecord) {
  Bytes rec = log_case("rec_two_vars");
  tml_logvars vars;
  // A record has no header, so here the result is its whole length, END included.
  ASSERT_EQ(static_cast<int>(rec.size()), parse_single_log_record(rec.data(), static_cast<int>(rec.size()), &vars));
  EXPECT_EQ((Pairs{{"v", "abc"}, {"w", "5"}}), pairs_of(vars));

  // Followed by another record, it ends at its END.
  Bytes two = rec;
  // The result stays one record's length, which is where the next record begins.
  two.insert(two.end(), rec.begin(), rec.end());
  EXPECT_EQ(static_cast<int>(rec.size()), parse_single_log_record(two.data(), static_cast<int>(two.size()), &vars));
  EXPECT_EQ(2u, vars.vars.size());  // emptied first
}

TEST(TmlPostRead, RefusesFaultyRecords) {
  const Bytes rec = log_case("rec_two_vars");
  Bytes no_end(rec.begin(), rec.end() - 1);
  Bytes trailing = rec;
  trailing.push_back(0x00);
  // Three of the four bytes that begin a record: after the END only a whole beginning is accepted.
  Bytes half_marker = rec;
  half_marker.insert(half_marker.end(), {0x5B, 0xA7, 0x20});
  const struct {
    const char* name;
    Bytes bytes;
    int code;
  } cases[] = {
      {"not a logrec", log_case("rec_not_logrec"), -32314},
      {"attributes", log_case("rec_attrs"), -32307},
      {"foreign attribute", log_case("rec_foreign_attr"), -32309},
      {"no END", no_end, -32305},
      {"bytes after the END", trailing, -32327},
      {"a cut marker after the END", half_marker, -32327},
      {"nothing", Bytes{}, -32304},
  };
  // Each case is copied, so the reader is given writable bytes and the table stays as it is.
  for (auto c : cases) {
    tml_logvars vars;
    EXPECT_EQ(c.code, parse_single_log_record(c.bytes.data(), static_cast<int>(c.bytes.size()), &vars)) << c.name;
  }
}

TEST(TmlPostRead, FindsTheRecordBeforeAPlace) {
  Bytes log(3000, 0x00);
  const uint8_t marker[] = {0x5B, 0xA7, 0x20, 0x03};
  // One marker across the border of the first 1024-byte window, one far
  // before it.
  const int border = 3000 - 1024;
  // The first window covers 1976 to 2999 and the marker 1974 to 1977, so two of its bytes lie on
  // each side of the border.
  std::memcpy(log.data() + border - 2, marker, 4);
  std::memcpy(log.data() + 10, marker, 4);
  int offset = 3000;
  // The offset goes in as the place to search back from and comes out as the record's start, so
  // repeated calls walk 3000, 1974, 10; a failed search leaves it alone.
  ASSERT_EQ(0, get_prev_log_record(log.data(), &offset));
  EXPECT_EQ(border - 2, offset);
  ASSERT_EQ(0, get_prev_log_record(log.data(), &offset));
  EXPECT_EQ(10, offset);
  EXPECT_EQ(-32304, get_prev_log_record(log.data(), &offset));
  EXPECT_EQ(10, offset);
  // A marker that runs past the place is not before it.
  offset = border + 1;
  ASSERT_EQ(0, get_prev_log_record(log.data(), &offset));
  EXPECT_EQ(10, offset);
  // 1978 is one past the marker's last byte at 1977, the first place that has the whole marker
  // before it.
  offset = border + 2;
  ASSERT_EQ(0, get_prev_log_record(log.data(), &offset));
  EXPECT_EQ(border - 2, offset);
  offset = 3;
  EXPECT_EQ(-32304, get_prev_log_record(log.data(), &offset));
}

TEST(TmlPostRead, LogPostHeaderAndFooter) {
  // 0xDC is the tag 0x1C with the attribute bit 0x80 and the content bit 0x40. The last 0x01 ends
  // the attributes only, and the element stays open until the footer's 0x01.
  const Bytes expected = {0x03, 0x01, 0x04, 0x00, 0xDC, 0x20, 0x03, 'j', 0x00, 0x34, 0x03, 'u', 'r', 'i', 0x00, 0x01};
  Bytes buf(64, 0xEE);
  ASSERT_EQ(static_cast<int>(expected.size()), tml_log_post_header("j", "uri", buf.data(), 64));
  EXPECT_EQ(expected, Bytes(buf.begin(), buf.begin() + static_cast<long>(expected.size())));
  EXPECT_EQ(static_cast<int>(expected.size()),
            tml_log_post_header("j", "uri", buf.data(), static_cast<int>(expected.size())));
  Bytes exact(expected.size() - 1, 0xEE);
  EXPECT_EQ(-32306, tml_log_post_header("j", "uri", exact.data(), static_cast<int>(exact.size())));
  EXPECT_EQ(-32306, tml_log_post_footer(buf.data(), 0));
  EXPECT_EQ(1, tml_log_post_footer(buf.data(), 1));
  EXPECT_EQ(0x01, buf[0]);
}

// The gateway client's side, recorded.
struct PostDouble {
  // Static, as the entries are given plain functions that have no object to count in.
  static inline int allocated = 0;
  static inline int freed = 0;
  static inline int sent = 0;
  static inline int mode = 0;
  static inline bool no_buffer = false;
  static inline Bytes last;
  static inline std::string content_type;

  // Counts only buffers given out, so that equal counts of alloc and release mean nothing is left
  // behind.
  static uint8_t* alloc(int size) {
    if (no_buffer) return nullptr;
    ++allocated;
    return new uint8_t[static_cast<std::size_t>(size)];
  }
  static void release(uint8_t* buf) {
    if (buf != nullptr) ++freed;
    delete[] buf;
  }
  static int submit_mode() { return mode; }
  static int send(uint32_t, const char*, char* uri, uint8_t* data, int len, int submit_mode, const char* type, int,
                  const char*) {
    ++sent;
    // Copied here because the buffer is released before the test looks at the post.
    last.assign(data, data + len);
    content_type = type;
    // Writes into the caller's uri, which therefore has to be a writable array.
    uri[0] = '\0';
    return submit_mode == 1 ? 1 : 0;
  }
};

class TmlPostSubmit : public VarlibTest {
 protected:
  void SetUp() override {
    VarlibTest::SetUp();
    PostDouble::allocated = PostDouble::freed = PostDouble::sent = PostDouble::mode = 0;
    PostDouble::no_buffer = false;
    post_buffer_alloc.install(PostDouble::alloc);
    post_buffer_free.install(PostDouble::release);
    post_submit_mode.install(PostDouble::submit_mode);
    post_send.install(PostDouble::send);
    scope = scope_of("svc");
    ASSERT_EQ(0, VarlibAddToScope(system_scope, "terminal.datetime", TML_VAR_DATE, nullptr, TML_VAR_DATE, 26, 256,
                                  nullptr));
    ASSERT_EQ(0, declare_string(system_scope, "terminal.itid", "T1", 26));
    ASSERT_EQ(0, declare_string(scope, "x", "abc"));
  }
  void TearDown() override {
    // The entries outlive the test, so the double is taken out before the next one runs.
    uninstall();
    VarlibTest::TearDown();
  }
  static void uninstall() {
    post_buffer_alloc.install(nullptr);
    post_buffer_free.install(nullptr);
    post_submit_mode.install(nullptr);
    post_send.install(nullptr);
  }
  tml_scope* scope = nullptr;
  char uri[32] = "http://gw/post";
};

TEST_F(TmlPostSubmit, PostsTheBuiltPostInTheModeInForce) {
  const char* vars[] = {"x"};
  PostDouble::mode = 1;
  EXPECT_EQ(1, tml_post_submit(vars, 1, scope, 9, "svc", uri, 0, "d"));
  EXPECT_EQ(1, PostDouble::sent);
  EXPECT_EQ("text/tml", PostDouble::content_type);
  Bytes expected(4096);
  const int len = tml_create_submit(vars, 1, 9, scope, expected.data(), 4096, TML_POST_HEADER);
  ASSERT_GT(len, 0);
  // The date may have ticked between the two builds: compare the shape.
  EXPECT_EQ(static_cast<std::size_t>(len), PostDouble::last.size());
  // The four header bytes and the post's tag come before the date, so they must agree exactly.
  EXPECT_EQ(Bytes(expected.begin(), expected.begin() + 5), Bytes(PostDouble::last.begin(), PostDouble::last.begin() + 5));
  EXPECT_EQ(1, PostDouble::allocated);
  EXPECT_EQ(1, PostDouble::freed);
}

TEST_F(TmlPostSubmit, PostsNothingOnFailureAndAlwaysReleasesTheBuffer) {
  const char* vars[] = {"x"};
  const char* missing[] = {"nowhere"};
  struct Case {
    const char* what;
    const char* const* vars;
    int count;
    int mode;
    bool no_buffer;
    int code;
    // How many releases the case must show: none where no buffer was had, otherwise one.
    int freed;
  };
  const Case cases[] = {
      {"no buffer", vars, 1, 0, true, -32319, 0},
      {"no variables", vars, 0, 0, false, -32330, 1},
      {"an unreadable variable", missing, 1, 0, false, -2, 1},
      {"the mode fails", vars, 1, -32416, false, -32416, 1},
  };
  for (const Case& c : cases) {
    // Started again for each case, since the counts would otherwise add up over the table.
    PostDouble::allocated = PostDouble::freed = PostDouble::sent = 0;
    PostDouble::mode = c.mode;
    PostDouble::no_buffer = c.no_buffer;
    EXPECT_EQ(c.code, tml_post_submit(c.vars, c.count, scope, 1, "svc", uri, 0, "")) << c.what;
    EXPECT_EQ(0, PostDouble::sent) << c.what;
    EXPECT_EQ(c.freed, PostDouble::freed) << c.what;
    EXPECT_EQ(PostDouble::allocated, PostDouble::freed) << c.what;
  }
}

TEST(TmlPostSubmitBeforePowerOn, HasNoBufferAndPostsNothing) {
  // Takes out what an earlier test may have installed, so the result does not hang on the order of
  // the tests.
  for (zuk::EntryBase* entry : std::initializer_list<zuk::EntryBase*>{&post_buffer_alloc, &post_buffer_free,
                                                                      &post_submit_mode, &post_send}) {
    entry->uninstall();
  }
  const char* vars[] = {"x"};
  char target[] = "http://gw/post";
  // Without an allocator the answer is the same -32319 as when it gives no buffer.
  EXPECT_EQ(-32319, tml_post_submit(vars, 1, nullptr, 1, "svc", target, 0, ""));
  EXPECT_STREQ("http://gw/post", target);
}

}  // namespace
