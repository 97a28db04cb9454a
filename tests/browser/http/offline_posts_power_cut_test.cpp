// A power cut at every changing file call of a store and of a replay: the
// next start lists the posts before or after the work, never a post lost or
// twice, and the count equals the file.
#include <gtest/gtest.h>

#include <set>

#include "platforms/terminal/filemngt/file_op_cut.h"
#include "tests/browser/http/posts_fixture.h"

namespace {

using namespace http_test;

class PostsPowerCut : public PostsTest {
 protected:
  // Two posts stored on a clean disk, the store's memory as a start leaves it.
  void baseline() {
    zuk::terminal::fileop_cut_clear();
    for (const char* name : {"posts", "postsbak", "poststmp", "pstmp"}) std::filesystem::remove(path_of(name));
    offline_store_glob().reset();
    offline_total_refresh();
    // The page is fetched again each time, so that a connection is made.
    if (cache_elem* page = cache_find_by_uri("/vas/a.css", "SRV1")) cache_remove(page, HTTP_ERR_NOT_CACHED);
    ASSERT_EQ(1, post("one", 1));
    ASSERT_EQ(1, post("two", 2));
    ASSERT_EQ(0, relist());
    peer() = GatewayPeer{};
    peer().replies["/vas/post"] = {0x04, 0x24, 0x00};
    peer().replies["/vas/a.css"] = reply("text/css", "a");
  }

  // Cuts at every changing call of `work`; each start after it lists one
  // of `allowed`.
  template <typename Work>
  void cut_everywhere(Work work, const std::set<std::vector<uint32_t>>& allowed) {
    for (int cut = 0;; ++cut) {
      baseline();
      zuk::terminal::fileop_cut_after(cut);
      work();
      const bool happened = zuk::terminal::fileop_cut_happened();
      zuk::terminal::fileop_cut_clear();
      if (http_is_open()) http_close();
      ASSERT_EQ(0, relist()) << "cut " << cut;
      EXPECT_EQ(1u, allowed.count(listed())) << "cut " << cut;
      const int32_t on_disk =
          exists(posts_path()) ? static_cast<int32_t>(std::filesystem::file_size(posts_path())) : 0;
      EXPECT_EQ(on_disk, offline_storage_size) << "cut " << cut;
      if (!happened) {
        EXPECT_GT(cut, 2);
        break;
      }
    }
  }
};

TEST_F(PostsPowerCut, AStoreKeepsTheOldOrTheNewSet) {
  cut_everywhere([] { (void)post("three", 3); }, {{1, 2}, {1, 2, 3}});
}

TEST_F(PostsPowerCut, AReplayKeepsEveryPostOrNone) {
  cut_everywhere([] { (void)http_retrieve("/vas/a.css"); }, {{1, 2}, {}});
}

TEST_F(PostsPowerCut, ACancelKeepsThePostOrRemovesItOnce) {
  cut_everywhere([] { (void)http_cancel(1); }, {{1, 2}, {2}});
}

}  // namespace
