// The stored posts read as a log: the current service's posts in order,
// their data and names, the failures, and coming back to a saved place.
#include <gtest/gtest.h>

#include "tests/browser/http/posts_fixture.h"
#include "utils/logger/post_reader.h"
#include "utils/logger/log_iter.h"

namespace {

using namespace http_test;

// Reads stored posts one after another through a reader context, which filters them by the current
// service. Three posts are stored first, with one of another service in the middle, so skipping it
// is visible in each listing. A context is opened, read until it gives no more, and finalized;
// markers save a place in between. The failure tests separate an error on opening from one on
// reading a record.
class PostsReader : public PostsTest {
 protected:
  void SetUp() override {
    PostsTest::SetUp();
    ASSERT_EQ(1, post("one", 1, "SRV1", 1, "/vas/a", 1, "first"));
    ASSERT_EQ(1, post("two", 2, "SRV2", 1, "/vas/b", 1, "second"));
    ASSERT_EQ(1, post("three", 3, "SRV1", 1, "/vas/c", 1, "third"));
  }

  // "<address>:<data>:<service name>:<description>" of every post left.
  static std::vector<std::string> read_all(http_post_ctx* ctx) {
    std::vector<std::string> out;
    char* data = nullptr;
    // The call returns the data's length, so the loop ends on 0 at the end and also on a negative
    // error. The current post is asked for after each read, because it describes the one just
    // read.
    for (int n; (n = http_post_get(ctx, &data)) > 0;) {
      const post_reader_current_post cur = post_reader_current(ctx);
      out.push_back(std::string(cur.uri) + ":" + std::string(data, static_cast<std::size_t>(n)) + ":" +
                    cur.service_name + ":" + cur.desc);
    }
    return out;
  }
};

TEST_F(PostsReader, ListsTheCurrentServicesPostsAndAllForTheSystem) {
  http_post_ctx* ctx = nullptr;
  ASSERT_EQ(0, http_post_parser_init(&ctx));
  EXPECT_EQ(0, http_post_parser_at_end(ctx));
  EXPECT_EQ((std::vector<std::string>{"/vas/a:one:Shop:first", "/vas/c:three:Shop:third"}), read_all(ctx));
  EXPECT_EQ(1, http_post_parser_at_end(ctx));
  http_post_parser_finalize(ctx);

  service_set_current_id("SYST");
  ASSERT_EQ(0, http_post_parser_init(&ctx));
  // For the system service the filter falls away, and the post of SRV2 is counted too.
  EXPECT_EQ(3u, read_all(ctx).size());
  http_post_parser_finalize(ctx);
}

TEST_F(PostsReader, AMarkerBringsTheReadingBack) {
  http_post_ctx* ctx = nullptr;
  ASSERT_EQ(0, http_post_parser_init(&ctx));
  char* data = nullptr;
  ASSERT_EQ(3, http_post_get(ctx, &data));
  tml_log_marker marker;
  // Taken after the first post was read, so the marker stands at the third: the second belongs to
  // another service.
  ASSERT_EQ(0, http_post_get_marker(ctx, &marker));
  EXPECT_EQ((std::vector<std::string>{"/vas/c:three:Shop:third"}), read_all(ctx));
  ASSERT_EQ(0, http_post_goto(ctx, &marker));
  EXPECT_EQ((std::vector<std::string>{"/vas/c:three:Shop:third"}), read_all(ctx));
  // A post cancelled since cannot be returned to.
  ASSERT_EQ(0, http_cancel(3));
  EXPECT_EQ(HTTP_ERR_POST_NOT_FOUND, http_post_goto(ctx, &marker));
  http_post_parser_finalize(ctx);
}

TEST_F(PostsReader, FailuresGiveTheirCodes) {
  // A value other than null shows that a failed opening clears the caller's pointer.
  http_post_ctx* ctx = reinterpret_cast<http_post_ctx*>(1);
  service_set_current_id(nullptr);
  EXPECT_EQ(HTTP_ERR_POST_PROCESSING, http_post_parser_init(&ctx));
  EXPECT_EQ(nullptr, ctx);
  service_set_current_id("SRV1");

  // A record whose request is not a post.
  Bytes file = posts_file();
  // The record's header takes 600 bytes, so this is the first byte of the request behind it.
  // Opening does not notice the change; reading the record does.
  file[600] = BHTTP_GET;
  write_bytes(posts_path(), file);
  ASSERT_EQ(0, http_post_parser_init(&ctx));
  char* data = nullptr;
  EXPECT_EQ(HTTP_ERR_POST_NOT_FOUND, http_post_get(ctx, &data));
  http_post_parser_finalize(ctx);

  std::filesystem::remove(posts_path());
  // The working copy has to go as well, or the missing file could be restored from it. The posts
  // are still listed in memory, which makes the absence a corruption.
  std::filesystem::remove(backup_path());
  EXPECT_EQ(HTTP_ERR_POSTS_CORRUPTED, http_post_parser_init(&ctx));
  EXPECT_EQ(nullptr, ctx);
}

TEST_F(PostsReader, AnEmptyStoreReadsAsNoPosts) {
  // A purge empties the list along with the file, so here a missing file is no error.
  ASSERT_EQ(0, offline_post_purge());
  http_post_ctx* ctx = nullptr;
  ASSERT_EQ(0, http_post_parser_init(&ctx));
  EXPECT_EQ(1, http_post_parser_at_end(ctx));
  char* data = reinterpret_cast<char*>(1);
  EXPECT_EQ(0, http_post_get(ctx, &data));
  EXPECT_EQ(nullptr, data);
  http_post_parser_finalize(ctx);
}

}  // namespace
