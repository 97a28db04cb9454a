// What the gateway client gives the compiler and the logger for posts:
// buffers, the posting mode, and the reading of an empty store.
#include "browser/http/http_post.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "utils/logger/post_reader.h"
#include "browser/tmlparse/post_sender.h"
#include "tests/varlib/varlib_fixture.h"
#include "utils/logger/log_iter.h"

namespace {

// Runs the post entry points in three steps: a raw buffer, then the posting mode as a store
// variable changes, then the reader entries over a store without posts. The fixture takes its
// variable store from its base class and removes the installed entries before that store goes, so
// the next test starts with none of them.
class HttpPost : public VarlibTest {
 protected:
  void TearDown() override {
    zuk::uninstall_entries();
    VarlibTest::TearDown();
  }
};

TEST_F(HttpPost, BufferKeepsRoomForTheHeaders) {
  // The pointer returned is that of the data, with the header room lying before it. The same
  // pointer goes back to the free call, which also accepts null.
  uint8_t* buf = http_post_alloc(4096);
  ASSERT_NE(nullptr, buf);
  // Both the room before and the data are ours to write.
  std::memset(buf - HTTP_POST_HEADER_ROOM, 0xAA, HTTP_POST_HEADER_ROOM + 4096);
  http_post_free(buf);
  http_post_free(nullptr);
}

TEST_F(HttpPost, ModeFollowsTheSubmitModeVariable) {
  // Until the variable is declared the mode is an error code, neither 0 nor 1.
  EXPECT_EQ(-32416, http_post_mode());
  ASSERT_EQ(0, declare_string(system_scope, "cvbr.submit_mode", "offline"));
  EXPECT_EQ(1, http_post_mode());
  ASSERT_GE(VarlibWrite(system_scope, "cvbr.submit_mode", "online"), 0);
  EXPECT_EQ(0, http_post_mode());
}

TEST_F(HttpPost, PowerOnInstallsTheEntriesAndTheStoreHasNoPosts) {
  http_post_install_entries();
  service_set_current_id("SYST");
  ASSERT_EQ(0, declare_string(system_scope, "cvbr.current_uri", "emb://embedded.tml"));
  const std::initializer_list<const zuk::EntryBase*> entries = {
      &post_buffer_alloc,  &post_buffer_free,       &post_submit_mode, &post_send,
      &post_reader_init,   &post_reader_get,        &post_reader_at_end, &post_reader_get_marker,
      &post_reader_goto,   &post_reader_finalize,   &post_reader_current};
  for (const zuk::EntryBase* entry : entries) {
    EXPECT_TRUE(entry->installed()) << entry->name();
  }
  http_post_ctx* ctx = nullptr;
  ASSERT_EQ(0, post_reader_init(&ctx));
  ASSERT_NE(nullptr, ctx);
  // A pointer that is not null to begin with, so the null found afterwards must have been written
  // by the call.
  char* body = reinterpret_cast<char*>(1);
  EXPECT_EQ(0, post_reader_get(ctx, &body));
  EXPECT_EQ(nullptr, body);
  EXPECT_EQ(1, post_reader_at_end(ctx));
  // With no post to stand on, a marker can still be taken and returned to.
  tml_log_marker marker;
  EXPECT_EQ(0, post_reader_get_marker(ctx, &marker));
  EXPECT_EQ(0, post_reader_goto(ctx, &marker));
  // Without a current post the address is an empty string, while the description is null.
  EXPECT_STREQ("", post_reader_current(ctx).uri);
  EXPECT_EQ(nullptr, post_reader_current(ctx).desc);
  post_reader_finalize(ctx);
}

}  // namespace
