// A power cut at every changing file call of a store and of a replay: the
// next start lists the posts before or after the work, never a post lost or
// twice, and the count equals the file. A replay cut anywhere and made
// again after the power-on sends a post twice only when the cut fell
// between its reply and the page's.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platforms/simulator/simulation/psy_file_state.h"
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

  // The power back after a cut: open files are gone, and the cache and the
  // store are listed again from their files.
  void power_on() {
    zuk::terminal::fileop_cut_clear();
    ASSERT_FALSE(http_is_open());
    zuk::sim::psy_file_reset();
    ASSERT_EQ(0, reload());
    ASSERT_EQ(0, relist());
  }

  // The baseline's two posts and a third that the gateway refuses (it has
  // no reply for its address).
  void baseline_with_refused() {
    baseline();
    ASSERT_EQ(1, post("three", 3, "SRV1", 1, kRefused));
    ASSERT_EQ(0, relist());
  }

  // The page fetched again, with the stored posts sent before it.
  static void replay() {
    if (cache_elem* page = cache_find_by_uri(kPage, "SRV1")) cache_remove(page, HTTP_ERR_NOT_CACHED);
    (void)http_retrieve(kPage);
  }

  // Where a request lies among those the gateway received.
  static std::size_t request_index(const Bytes& request) {
    const auto& all = peer().requests;
    return static_cast<std::size_t>(std::find(all.begin(), all.end(), request) - all.begin());
  }

  // The bytes of "posts", 0 when there is none.
  static uintmax_t stored_size() {
    return exists(posts_path()) ? std::filesystem::file_size(posts_path()) : 0;
  }

  void replay_cut_anywhere(bool with_refused);

  static constexpr char kPage[] = "/vas/a.css";
  static constexpr char kRefused[] = "/vas/refused";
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

// A replay cut at each changing call (a write torn after none, the first,
// half and all but the last of its bytes), the power back and the replay
// again: every post reaches the gateway, one it refuses stays stored, and
// an answered post reaches it twice only when the cut fell after its reply
// was read and before the page's reply was, whose page the cache then
// writes. The replies' places are those of a replay without a cut, in
// changing calls made before each was read; by the page's reply the store
// already is as the replay leaves it.
void PostsPowerCut::replay_cut_anywhere(bool with_refused) {
  const std::vector<Bytes> answered{request_of("one"), request_of("two")};
  const Bytes refused = request_of("three", "SRV1", kRefused);
  const std::vector<uint32_t> left = with_refused ? std::vector<uint32_t>{3} : std::vector<uint32_t>{};
  const auto start = [this, with_refused] { with_refused ? baseline_with_refused() : baseline(); };
  ASSERT_NO_FATAL_FAILURE(start());
  zuk::terminal::fileop_cut_clear();
  std::vector<int> read_after;
  std::vector<uintmax_t> stored_when_read;
  peer().on_reply = [&] {
    read_after.push_back(zuk::terminal::fileop_changes());
    stored_when_read.push_back(stored_size());
  };
  replay();
  ASSERT_EQ("a", cached_text(kPage));
  ASSERT_EQ(left, listed());
  ASSERT_EQ(answered.size() + left.size() + 1, read_after.size());
  EXPECT_EQ(stored_size(), stored_when_read.back())
      << "answered posts still stored when the page's reply is read";
  std::vector<int> answer_read_after;
  for (const Bytes& p : answered) answer_read_after.push_back(read_after.at(request_index(p)));
  const int page_read_after = read_after.back();
  ASSERT_GT(zuk::terminal::fileop_changes(), page_read_after);  // the cache is written after its reply

  for (int cut = 0;; ++cut) {
    std::vector<uint32_t> tears{0};
    bool happened = false;
    for (std::size_t t = 0; t < tears.size(); ++t) {
      SCOPED_TRACE(testing::Message() << "cut after " << cut << " calls, " << tears[t] << " bytes of a write kept");
      ASSERT_NO_FATAL_FAILURE(start());
      zuk::terminal::fileop_cut_after(cut, static_cast<int>(tears[t]));
      replay();
      happened = zuk::terminal::fileop_cut_happened();
      if (const uint32_t length = zuk::terminal::fileop_cut_length(); t == 0 && length > 1)
        tears = {0, 1, length / 2, length - 1};
      const std::vector<Bytes> first = posted();
      ASSERT_NO_FATAL_FAILURE(power_on());
      const std::vector<uint32_t> ids = listed();
      EXPECT_EQ(static_cast<long>(left.size()), std::count(ids.begin(), ids.end(), 3u));
      for (std::size_t n = 0; n < answered.size(); ++n)
        EXPECT_TRUE(std::count(ids.begin(), ids.end(), n + 1) == 1 ||
                    std::count(first.begin(), first.end(), answered[n]) == 1)
            << "post " << n + 1;

      replay();
      ASSERT_EQ(0, relist());
      EXPECT_EQ(left, listed());
      EXPECT_EQ(static_cast<int32_t>(stored_size()), offline_storage_size);
      const std::vector<Bytes> all = posted();
      EXPECT_EQ(static_cast<long>(2 * left.size()), std::count(all.begin(), all.end(), refused));
      for (std::size_t n = 0; n < answered.size(); ++n) {
        const auto times = std::count(all.begin(), all.end(), answered[n]);
        EXPECT_LE(1, times) << "post " << n + 1;
        if (times == 1) continue;
        EXPECT_EQ(2, times) << "post " << n + 1;
        EXPECT_TRUE(happened && cut >= answer_read_after[n] && cut < page_read_after) << "post " << n + 1;
      }
    }
    if (!happened) break;
  }
}

// The refusal, read after the answers, ends the awaited replies.
TEST_F(PostsPowerCut, AReplayCutAnywhereSendsAPostTwiceOnlyBeforeThePageIsWritten) {
  replay_cut_anywhere(true);
}

// Without a refusal the last answer ends them: the answered posts leave the
// store as it is read, before the page's reply.
TEST_F(PostsPowerCut, AReplayOfAnsweredPostsOnlyCutAnywhereSendsAPostTwiceOnlyBeforeThePageIsWritten) {
  replay_cut_anywhere(false);
}

}  // namespace
