/*
 * Reads a user log back record by record through a layout, forwards and backwards, and checks the
 * rendered texts and error codes. A test fills the log with ulog_write or with raw bytes, opens it
 * with init_log_parsing, pulls records with log_parse and closes with log_parsing_finalize.
 * log_parse returns 1 while more records follow, 0 together with the last one, and a negative code
 * on failure. The reading state sits in the shared log_ctx, so one reading must be finalized
 * before the next can open. The last test feeds the same calls from stored posts instead of a log
 * file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "utils/logger/post_reader.h"
#include "browser/tmlparse/tml_dictionary.h"
#include "tests/browser/tmlparse/scr_body_walk.h"
#include "tests/utils/logger/logger_fixture.h"
#include "utils/logger/log_iter.h"
#include "utils/logger/ulog_state.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Texts = std::vector<std::string>;

// <layout name="row"><p><getvar name="getvar_name"/></p></layout>
Bytes layout_showing(const std::string& getvar_name) {
  Bytes out = {0xC0 | element_layout, attr_name, 0x03, 'r', 'o', 'w', 0x00, 0x01,
               0x40 | element_p,      0x80 | element_getvar, attr_name, 0x03};
  // Iterators copy the name without a terminator, so the 0x00 that opens the tail is what ends it.
  // A name of any length fits because nothing before it holds a length.
  out.insert(out.end(), getvar_name.begin(), getvar_name.end());
  out.insert(out.end(), {0x00, 0x01, 0x01, 0x01});
  return out;
}

// Gives each test a log "L" whose layout "row" shows "v", so every record that is read yields one
// text: the value "v" had when the record was written.
class LogIterTest : public LoggerTest {
 protected:
  void SetUp() override {
    // The base class must run first: it starts the logger and sets `scope`, which declare and
    // add_layout both use.
    LoggerTest::SetUp();
    declare("L");
    add_layout("L", layout_showing("v"));
  }

  void add_layout(const char* log, const Bytes& layout) {
    ASSERT_EQ(0, ulog_add_layout(log, "row", layout.data(), static_cast<int>(layout.size()), scope));
  }

  // A record takes the value "v" holds at that moment, so the variable is set first. "v" keeps the
  // new value afterwards.
  void write(const char* log, const std::string& value) {
    ASSERT_GE(VarlibWrite(scope, "v", value.c_str()), 0);
    ASSERT_EQ(0, ulog_write(log, scope));
  }
  void write_numbered(int n) {
    for (int i = 1; i <= n; ++i) write("L", "r" + std::to_string(i));
  }

  // One log_parse: its result, and the texts it rendered.
  static int next(Texts* texts) {
    uint8_t* out = nullptr;
    int size = 0;
    const int rc = log_parse(&out, &size);
    texts->clear();
    if (rc >= 0) {
      // The output is parsed only when rc is not negative. Offset 0 and the full size make the
      // walk cover the whole output, and a malformed rendering shows up as a non-empty fault.
      const ScrBodyWalk walk = ScrBodyWalk::run({out, static_cast<std::size_t>(size)}, 0, static_cast<std::size_t>(size));
      EXPECT_EQ("", walk.fault);
      *texts = walk.texts();
    }
    return rc;
  }
  // Every record to the end, one text each.
  static Texts read_all() {
    Texts all;
    // The bound keeps a reader that never reports its end from hanging the test; the longest log
    // read here has 200 records.
    for (int i = 0; i < 1000; ++i) {
      Texts texts;
      const int rc = next(&texts);
      EXPECT_GE(rc, 0);
      all.insert(all.end(), texts.begin(), texts.end());
      // The check comes after the texts are added, because the call that returns 0 also delivers
      // the last record.
      if (rc <= 0) break;
    }
    return all;
  }
  static log_record_iterator_ctx* reader() { return log_ctx->iterator_ctx.get(); }
};

TEST_F(LogIterTest, AnEmptyLogShowsTheLayoutOnce) {
  // The first pass reads the log just as declared, the second after a file of zero bytes is
  // written. Both must choose the empty iterator.
  for (const bool file : {false, true}) {
    if (file) set_content("L", {});
    ASSERT_EQ(0, init_log_parsing(scope, "L", "row", 1, 0, 0));
    EXPECT_EQ(&log_empty_iterator, log_ctx->iterator);
    Texts texts;
    EXPECT_EQ(0, next(&texts));
    // The layout shows a single space, although "v" itself holds "abc" from the fixture.
    EXPECT_EQ(Texts{" "}, texts);
    tml_log_marker marker;
    EXPECT_EQ(0, log_parser_marker(&marker));
    EXPECT_EQ(0, log_parser_goto(&marker));
    EXPECT_EQ(0, log_parsing_finalize());
  }
}

TEST_F(LogIterTest, ForwardAndReverseGiveTheRecordsInOppositeOrders) {
  write_numbered(6);
  ASSERT_EQ(0, init_log_parsing(scope, "L", "row", 1, 0, 0));
  Texts texts;
  // Five of the six records return 1; the sixth is checked apart because it comes with 0.
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(1, next(&texts));
    EXPECT_EQ(Texts{"r" + std::to_string(i)}, texts);
  }
  EXPECT_EQ(0, next(&texts));
  EXPECT_EQ(Texts{"r6"}, texts);
  ASSERT_EQ(0, log_parsing_finalize());

  ASSERT_EQ(0, init_log_parsing(scope, "L", "row", 1, 1, 0));
  EXPECT_EQ((Texts{"r6", "r5", "r4", "r3", "r2", "r1"}), read_all());
  ASSERT_EQ(0, log_parsing_finalize());
}

TEST_F(LogIterTest, ManyRecordsAcrossBlocks) {
  // 200 records of 16 to 215 bytes: every block border falls somewhere.
  Texts expected;
  for (int i = 0; i < 200; ++i) {
    // The leading number makes each value unique, so a skipped, repeated or swapped record shows
    // in the comparison. Record 12, for example, is "12" followed by twelve x.
    expected.push_back(std::to_string(i) + std::string(static_cast<std::size_t>(i), 'x'));
    write("L", expected.back());
  }
  for (const int reverse : {0, 1}) {
    ASSERT_EQ(0, init_log_parsing(scope, "L", "row", 1, reverse, 0));
    EXPECT_EQ(expected, read_all());
    // Even the largest record, 215 bytes, fits the starting buffer, so crossing block borders
    // alone must not make it grow.
    EXPECT_EQ(LOG_IT_BUFFER_START, reader()->btml_size);
    ASSERT_EQ(0, log_parsing_finalize());
    // Turns the expectation round for the second pass, which reads from the newest record to the
    // oldest.
    std::reverse(expected.begin(), expected.end());
  }
}

TEST_F(LogIterTest, ALongRecordGrowsTheInputBuffer) {
  write("L", "a");
  // With 13 bytes of framing this record takes 2993 bytes. That is more than 1024 and 2048, so
  // doubling stops at 4096. The short records on both sides make the expected lengths the same in
  // either direction.
  write("L", std::string(2980, 'b'));
  write("L", "c");
  for (const int reverse : {0, 1}) {
    ASSERT_EQ(0, init_log_parsing(scope, "L", "row", 1, reverse, 0));
    std::vector<uint16_t> sizes;
    std::vector<std::size_t> lengths;
    for (int i = 0; i < 3; ++i) {
      Texts texts;
      EXPECT_EQ(i < 2 ? 1 : 0, next(&texts));
      ASSERT_EQ(1u, texts.size());
      lengths.push_back(texts[0].size());
      sizes.push_back(reader()->btml_size);
    }
    EXPECT_EQ((std::vector<std::size_t>{1, 2980, 1}), lengths);
    // It grows when the long record comes, by doubling, and stays.
    EXPECT_EQ((std::vector<uint16_t>{1024, 4096, 4096}), sizes);
    ASSERT_EQ(0, log_parsing_finalize());
  }
}

TEST_F(LogIterTest, ARecordAbove8192BytesIsRefused) {
  // A first record of 9000 bytes, and two small ones.
  Bytes log = {0x5B, 0xA7, 0x20, 0x03, 'v', 0x00, 0x33, 0x99, 0x36, 0x03};
  // The 10 bytes already there and the 3 closing ones are taken off, leaving 8987 bytes of value
  // and a record of exactly 9000.
  log.insert(log.end(), 9000 - log.size() - 3, 'a');
  log.insert(log.end(), {0x00, 0x01, 0x01});
  const Bytes small = records(28);
  log.insert(log.end(), small.begin(), small.end());
  set_content("L", log);
  // Backwards the small records come first.
  for (const int reverse : {0, 1}) {
    ASSERT_EQ(0, init_log_parsing(scope, "L", "row", 1, reverse, 0));
    Texts texts;
    // Skips the two small records when reading backwards and nothing when reading forwards, so the
    // long record is next in both cases.
    for (int i = 0; i < 2 * reverse; ++i) ASSERT_EQ(1, next(&texts));
    // Asks the iterator directly to see its own code. The reading is then opened afresh, because
    // log_parse reports the same refusal as -34004.
    EXPECT_EQ(-34012, log_ctx->iterator->get_next_parsed_record(reader()));
    ASSERT_EQ(0, log_parsing_finalize());
    ASSERT_EQ(0, init_log_parsing(scope, "L", "row", 1, reverse, 0));
    for (int i = 0; i < 2 * reverse; ++i) ASSERT_EQ(1, next(&texts));
    EXPECT_EQ(-34004, next(&texts));
    ASSERT_EQ(0, log_parsing_finalize());
  }
}

TEST_F(LogIterTest, AMarkerBringsTheReaderBack) {
  write_numbered(6);
  const struct {
    int reverse;
    const char* after_goto;
  } cases[] = {{0, "r3"}, {1, "r4"}};
  for (const auto& c : cases) {
    ASSERT_EQ(0, init_log_parsing(scope, "L", "row", 1, c.reverse, 0));
    Texts texts;
    ASSERT_EQ(1, next(&texts));
    ASSERT_EQ(1, next(&texts));
    tml_log_marker marker;
    ASSERT_EQ(0, log_parser_marker(&marker));
    // Moves three records past the marker, to r5 forwards or r2 backwards, so that the goto really
    // has to go back. The next read then gives the record after the marked one, not the marked one
    // again.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(1, next(&texts));
    ASSERT_EQ(0, log_parser_goto(&marker));
    ASSERT_EQ(1, next(&texts));
    EXPECT_EQ(Texts{c.after_goto}, texts) << c.reverse;
    ASSERT_EQ(0, log_parsing_finalize());
  }
}

TEST_F(LogIterTest, OneReaderAtATime) {
  write_numbered(3);
  declare("M");
  add_layout("M", layout_showing("v"));
  ASSERT_EQ(0, init_log_parsing(scope, "L", "row", 1, 0, 0));
  Texts texts;
  ASSERT_EQ(1, next(&texts));
  // These values are kept to prove that a refused start leaves the running reading untouched.
  const uint32_t fid = reader()->fid;
  const uint32_t fsize = reader()->fsize;
  const int32_t rest = reader()->rest_size;
  EXPECT_EQ(-34013, init_log_parsing(scope, "M", "row", 1, 1, 0));
  EXPECT_EQ(-34013, init_log_parsing(scope, "L", "row", 1, 0, 0));
  EXPECT_EQ(fid, reader()->fid);
  EXPECT_EQ(fsize, reader()->fsize);
  EXPECT_EQ(rest, reader()->rest_size);
  EXPECT_EQ(&log_iterator, log_ctx->iterator);
  // The log being read takes no records; the other does.
  EXPECT_EQ(-34013, ulog_write("L", scope));
  EXPECT_EQ(0, ulog_write("M", scope));
  EXPECT_EQ(1, next(&texts));
  EXPECT_EQ(Texts{"r2"}, texts);
  ASSERT_EQ(0, log_parsing_finalize());
  EXPECT_EQ(0, ulog_write("L", scope));
  // With no reading open, log_parse fails before null output pointers matter.
  EXPECT_EQ(-34004, log_parse(nullptr, nullptr));
}

TEST_F(LogIterTest, StartingFaults) {
  declare("W", 8);
  add_layout("W", layout_showing("v"));
  declare("E");
  const tml_opaque empty{0, nullptr};
  add_layout("E", layout_showing("v"));
  // The layout has to be added first, since this looks up the variable that stores it and then
  // overwrites that variable with an empty value.
  ASSERT_GE(VarlibWrite(scope, get_layout(get_ulog("svc", "E"), "row")->tmlvar_name, &empty), 0);
  tml_scope* other = scope_of("other");
  const struct {
    const char* what;
    tml_scope* scope;
    const char* log;
    const char* layout;
    int code;
  } cases[] = {
      {"no such layout", scope, "L", "column", -34007},
      {"an empty layout", scope, "E", "row", -34007},
      {"a layout the scope cannot read", other, "L", "row", -34006},
      {"a log without reading", scope, "W", "row", -34014},
      {"no such log", scope, "nolog", "row", -34008},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.code, init_log_parsing(c.scope, c.log, c.layout, 1, 0, 0)) << c.what;
    // A refused start must leave no iterator behind and no lock on the log; otherwise later
    // readings or writes would be turned away.
    EXPECT_EQ(nullptr, log_ctx->iterator) << c.what;
    EXPECT_EQ(0, get_ulog("svc", c.log) != nullptr ? get_ulog("svc", c.log)->locked : 0) << c.what;
  }
}

TEST_F(LogIterTest, AValueHoldingAMarkerIsReadWithoutFault) {
  write("L", "r1");
  // The four bytes in the middle are the ones every record starts with, so the reader takes them
  // for the start of another record.
  write("L", std::string("x\x5B\xA7\x20\x03y"));
  write("L", "r3");
  for (const int reverse : {0, 1}) {
    ASSERT_EQ(0, init_log_parsing(scope, "L", "row", 1, reverse, 0));
    Texts texts;
    int rc = 1;
    int records = 0;
    // Stops at the first result other than 1; the limit of 10 guards against a reader that keeps
    // finding records in the damaged part.
    while (rc == 1 && records < 10) {
      rc = next(&texts);
      ++records;
    }
    // The record is cut at the false marker and cannot be read.
    EXPECT_EQ(-34004, rc);
    ASSERT_EQ(0, log_parsing_finalize());
  }
}

// The store of offline posts, holding two posts.
struct PostStore {
  static inline std::vector<Bytes> posts;
  static inline std::size_t at = 0;
  static inline int opened = 0;
  static int init(http_post_ctx** ctx) {
    at = 0;
    ++opened;
    *ctx = reinterpret_cast<http_post_ctx*>(&at);
    return 0;
  }
  // Hands out a pointer into `posts` without copying, so the vector must not change during a
  // reading. Returns the post's length, or 0 when none is left.
  static int get(http_post_ctx*, char** out) {
    if (at >= posts.size()) return 0;
    *out = reinterpret_cast<char*>(posts[at].data());
    return static_cast<int>(posts[at++].size());
  }
  static int at_end(http_post_ctx*) { return at >= posts.size() ? 1 : 0; }
  static void finalize(http_post_ctx*) { --opened; }
  static post_reader_current_post current(const http_post_ctx*) { return {"http://gw/p", "Shop", "sale"}; }
};

TEST_F(LogIterTest, StoredPostsAreShownAsAPostsLog) {
  for (const char* name : {"cvbr.posts_print.id", "cvbr.posts_print.service", "cvbr.posts_print.var_val"}) {
    ASSERT_EQ(0, VarlibAddToScope(system_scope, name, TML_VAR_STRING, "", TML_VAR_STRING, 24, 512, nullptr));
  }
  // Shows the variable that a post's value is printed to, in place of "v".
  add_layout("L", layout_showing("cvbr.posts_print.var_val"));
  ASSERT_EQ(0, VarlibAddToScope(system_scope, "terminal.datetime", TML_VAR_DATE, nullptr, TML_VAR_DATE, 26, 256,
                                nullptr));
  ASSERT_EQ(0, VarlibAddToScope(system_scope, "terminal.itid", TML_VAR_STRING, "T", TML_VAR_STRING, 26, 256,
                                nullptr));
  PostStore::posts.clear();
  for (const char* value : {"p1", "p2"}) {
    ASSERT_GE(VarlibWrite(scope, "v", value), 0);
    const char* vars[] = {"v"};
    Bytes post(512);
    const int len = tml_create_submit(vars, 1, 1, scope, post.data(), 512, TML_POST_HEADER);
    ASSERT_GT(len, 0);
    // Cuts the 512-byte buffer to the length actually built, because get reports the vector's size
    // as the post's length.
    post.resize(static_cast<std::size_t>(len));
    PostStore::posts.push_back(post);
  }

  // Before power-on there are no posts.
  ASSERT_EQ(0, init_log_parsing(scope, "L", "row", 1, 0, 1));
  Texts texts;
  EXPECT_EQ(0, next(&texts));
  EXPECT_TRUE(texts.empty());
  ASSERT_EQ(0, log_parsing_finalize());

  // These hooks stay in place until the fixture's TearDown uninstalls them.
  post_reader_init.install(PostStore::init);
  post_reader_get.install(PostStore::get);
  post_reader_at_end.install(PostStore::at_end);
  post_reader_finalize.install(PostStore::finalize);
  post_reader_current.install(PostStore::current);
  ASSERT_EQ(0, init_log_parsing(scope, "L", "row", 1, 0, 1));
  EXPECT_EQ(&log_post_iterator, log_ctx->iterator);
  EXPECT_EQ(1, next(&texts));
  EXPECT_EQ(Texts{"p1"}, texts);
  EXPECT_EQ(0, next(&texts));
  EXPECT_EQ(Texts{"p2"}, texts);
  ASSERT_EQ(0, log_parsing_finalize());
  // Each init adds one and each finalize takes one off, so 0 shows that the store was closed as
  // often as it was opened.
  EXPECT_EQ(0, PostStore::opened);

  // When the store fails to open, its own code is replaced by -34004 and no iterator is set, so
  // there is nothing to finalize.
  post_reader_init.install([](http_post_ctx**) { return -32430; });
  EXPECT_EQ(-34004, init_log_parsing(scope, "L", "row", 1, 0, 1));
  EXPECT_EQ(nullptr, log_ctx->iterator);
}

}  // namespace
