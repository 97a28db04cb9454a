// Posts online and offline over the in-process gateway: storing within the
// room granted, sending online with the reply's outcomes, the stored posts
// sent before the next page, and the count kept equal to the stored bytes.
#include <gtest/gtest.h>

#include "tests/browser/http/posts_fixture.h"
#include "tml_cases.h"

namespace {

using namespace http_test;

// Posts go through the client with the storing flag on or off, and each test compares three views
// of the result: the file's bytes, the list and count in memory, and what the peer received. A
// stored record is a 600-byte header followed by the exact request, so sending later is a copy of
// those bytes. Listing the file again stands for a restart and checks that memory and disk agree.
// The current service decides which posts a walk, a cancel or a purge may touch.
class OfflinePosts : public PostsTest {
 protected:
  // The room a post of `body` takes in the store.
  static uint32_t record_size(const std::string& body, const char* service = "SRV1", const char* uri = "/vas/post") {
    // The whole request counts, with its fields, not just the body: a request of 100 bytes takes
    // 700 in the store.
    return static_cast<uint32_t>(OFFLINE_POST_HEADER_SIZE + request_of(body, service, uri).size());
  }
};

TEST_F(OfflinePosts, AStoredPostIsOneRecordAndTheCountFollowsTheFile) {
  EXPECT_EQ(HTTP_POST_STORED, post("first", 11));
  EXPECT_EQ(HTTP_POST_STORED, post("second", 12, "SRV2"));
  // Storing needs no gateway: no connection was made.
  EXPECT_EQ(0, peer().connects);
  const Bytes file = posts_file();
  ASSERT_EQ(record_size("first") + record_size("second", "SRV2"), file.size());
  EXPECT_EQ(static_cast<int32_t>(file.size()), offline_storage_size);
  EXPECT_EQ(0, read_int(system_scope, "cvbr.econn"));

  const auto first = offline_post_header_read(file);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(11u, first->post_id);
  EXPECT_EQ(record_size("first"), first->size);
  EXPECT_STREQ("/vas/post", first->uri);
  EXPECT_STREQ("/vas/form.tml", first->sender);
  EXPECT_STREQ("SRV1", first->service_id);
  EXPECT_STREQ("Shop", first->service_name);
  EXPECT_STREQ("a post", first->desc);
  // The request starts right behind the header and runs to the record's end, where the second
  // record begins.
  EXPECT_EQ(request_of("first"), Bytes(file.begin() + 600, file.begin() + record_size("first")));

  // What memory lists is what the next start lists.
  ASSERT_EQ(0, relist());
  EXPECT_EQ((std::vector<uint32_t>{11, 12}), listed());
  EXPECT_EQ(static_cast<int32_t>(file.size()), offline_storage_size);
}

TEST_F(OfflinePosts, TheHeaderIsWrittenIntoTheRoomBeforeTheRequest) {
  const std::string body = "room";
  uint8_t* buf = http_post_alloc(static_cast<int>(body.size()));
  ASSERT_NE(nullptr, buf);
  std::memcpy(buf, body.data(), body.size());
  char uri[URL_MAX_LENGTH + 1] = "/vas/post";
  // Storing empties the address but leaves the buffer with the caller, who reads it below and
  // frees it.
  ASSERT_EQ(1, http_post(5, "SRV1", uri, buf, 4, 1, "text/tml", 1, "d"));
  EXPECT_EQ(0, uri[0]);
  const Bytes file = posts_file();
  const std::size_t request = request_of(body).size();
  // The request ends where the body ends, at buf + 4, and the fields and header were put in front
  // of it. With a request of 104 bytes, the fields start at buf - 100 and the record at buf - 700,
  // giving 704 bytes in one piece.
  EXPECT_EQ(file, Bytes(buf - request + body.size() - 600, buf + body.size()));
  http_post_free(buf);
}

TEST_F(OfflinePosts, ThePostThatJustFitsIsStoredAndOneByteMoreGoesOnline) {
  const std::string body = "x";
  // Measured with a body of one byte, so the header and fields take one byte less than this.
  const int32_t room = static_cast<int32_t>(record_size(body));
  const int32_t one_kb = 1;
  ASSERT_GE(VarlibWrite(system_scope, "cvbr.offline.storage", &one_kb), 0);
  // The limit is 1 KB. The header and fields take room - 1 bytes and this body 1025 - room, which
  // makes exactly 1024.
  const std::string fits(1024 - room + 1, 'f');
  EXPECT_EQ(HTTP_POST_STORED, post(fits, 1));
  EXPECT_EQ(1024, offline_storage_size);

  ASSERT_EQ(0, relist());
  ASSERT_EQ(0, offline_post_purge());
  // At 1025 bytes the post no longer fits. Although storing was asked for, it is sent at once, and
  // the mode variable changes to online to tell so.
  EXPECT_EQ(0, post(fits + "!", 2));
  EXPECT_EQ("online", read_string(system_scope, "cvbr.submit_mode"));
  ASSERT_EQ(1u, posted().size());
  EXPECT_EQ(request_of(fits + "!"), posted()[0]);
  EXPECT_EQ(0, offline_storage_size);
  EXPECT_FALSE(exists(posts_path()));
}

TEST_F(OfflinePosts, AFailureOnlineSetsEconnAndRemovesTheElement) {
  peer().connect_answer = -1;
  // The last argument asks for sending now, so the refused connection is the caller's error and
  // nothing is stored instead.
  EXPECT_EQ(HTTP_ERR_CONNECT, post("data", 1, "SRV1", 0));
  EXPECT_EQ(1, read_int(system_scope, "cvbr.econn"));
  EXPECT_EQ(nullptr, cache_find_by_uri("/vas/post", "SRV1"));
}

TEST_F(OfflinePosts, OnlineRepliesGiveTheirOutcomes) {
  // Without an answer expected a sent post is a success.
  peer().answer_posts = false;
  // The peer stays silent and the request says that no answer is expected, so success means sent,
  // not accepted.
  EXPECT_EQ(0, post("quiet", 1, "SRV1", 0, "/vas/post", 0));
  peer().answer_posts = true;
  ASSERT_EQ(1u, posted().size());
  EXPECT_EQ(request_of("quiet", "SRV1", "/vas/post", 0), posted()[0]);

  // 204: nothing to show, the element goes.
  std::string uri = "x";
  // The address was set to a text beforehand, so finding it empty shows that the call cleared it:
  // there is no page to go to.
  EXPECT_EQ(0, post("plain", 2, "SRV1", 0, "/vas/post", 1, "", &uri));
  EXPECT_EQ("", uri);
  EXPECT_EQ(nullptr, cache_find_by_uri("/vas/post", "SRV1"));

  // 303 see other: the location is fetched and named for the engine.
  peer().replies["/vas/go"] = {0x04, 0x33, 0x0B, 0x00, 0x9C, '/', 'v', 'a', 's', '/', 'n', '.', 'c', 0};
  peer().replies["/vas/n.c"] = reply("text/css", "next");
  EXPECT_EQ(0, post("moved", 3, "SRV1", 0, "/vas/go", 1, "", &uri));
  // The address handed back is that of the page moved to, not the one posted to, whose element is
  // gone.
  EXPECT_EQ("/vas/n.c", uri);
  EXPECT_EQ("next", cached_text("/vas/n.c"));
  EXPECT_EQ(nullptr, cache_find_by_uri("/vas/go", "SRV1"));

  // A page: kept, not cacheable, named for the engine.
  stored("emb://embedded.css", "SYST", "screen { color: black }\n");
  (void)scope_of("SRV1");
  std::string page;
  // Takes a real page from the shared cases, because the reply has to parse as one to count as a
  // page.
  for (const tml_case_doc& c : tml_case_docs)
    if (std::string_view(c.name) == "two_screens") page.assign(reinterpret_cast<const char*>(c.bytes), c.size);
  ASSERT_FALSE(page.empty());
  peer().replies["/vas/page"] = reply("text/tml", page);
  EXPECT_EQ(HTTP_POST_PAGE, post("page", 4, "SRV1", 0, "/vas/page", 1, "", &uri));
  EXPECT_EQ("/vas/page", uri);
  const cache_elem* shown = cache_find_by_uri("/vas/page", "SRV1");
  ASSERT_NE(nullptr, shown);
  // A page made by a post answers that post alone, so it is kept for display but not marked for
  // later use.
  EXPECT_FALSE(shown->is_cacheable);
  EXPECT_EQ(0, read_int(system_scope, "cvbr.econn"));

  // Content that is not a page is refused and its element goes.
  peer().replies["/vas/sheet"] = reply("text/css", "body");
  EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, post("css", 5, "SRV1", 0, "/vas/sheet", 1, "", &uri));
  // The variable was 0 after the successes above, so this refusal is what set it.
  EXPECT_EQ(1, read_int(system_scope, "cvbr.econn"));
  EXPECT_EQ(nullptr, cache_find_by_uri("/vas/sheet", "SRV1"));
}

TEST_F(OfflinePosts, StoredPostsGoFirstInTheNextConnectionByteForByte) {
  ASSERT_EQ(1, post("one", 1));
  ASSERT_EQ(1, post("two", 2));
  const Bytes file = posts_file();
  peer().replies["/vas/a.css"] = reply("text/css", "a");
  ASSERT_EQ(0, http_retrieve("/vas/a.css"));
  // Both posts are sent ahead of the page request, and the three replies are read after that.
  EXPECT_EQ((std::vector<std::string>{"S /vas/post", "S /vas/post", "S /vas/a.css", "R", "R", "R"}), peer().log);
  ASSERT_EQ(2u, posted().size());
  EXPECT_EQ(Bytes(file.begin() + 600, file.begin() + record_size("one")), posted()[0]);
  // The second record starts where the first ends, and its own header is skipped in the same way.
  EXPECT_EQ(Bytes(file.begin() + record_size("one") + 600, file.end()), posted()[1]);
  // Answered: taken out of the store.
  EXPECT_EQ(0, offline_storage_size);
  EXPECT_TRUE(listed().empty());
  EXPECT_FALSE(exists(posts_path()));
  EXPECT_FALSE(exists(backup_path()));
}

// More posts than may await their replies: the walk reads the replies of
// those sent, which takes them out of the store and moves the records left,
// and goes on with each post whole.
TEST_F(OfflinePosts, AWalkPastTheRepliesLimitSendsEachPostWholeOnce) {
  // Six more than may be awaited at once, so the walk has to stop sending and read replies before
  // it can finish.
  constexpr uint32_t kPosts = HTTP_MAX_OUTSTANDING_REQUESTS + 6;
  std::vector<Bytes> expected;
  for (uint32_t n = 1; n <= kPosts; ++n) {
    const std::string body = "post " + std::to_string(n);
    ASSERT_EQ(1, post(body, n));
    expected.push_back(request_of(body));
  }
  peer().replies["/vas/a.css"] = reply("text/css", "a");
  ASSERT_EQ(0, http_retrieve("/vas/a.css"));
  // Comparing the whole list checks order, content and number at once: a record read from its old
  // place after the others moved would differ.
  EXPECT_EQ(expected, posted());
  // Replies were read before the last post was sent.
  const auto& log = peer().log;
  // Searching backwards gives a reverse iterator whose base lies one past the element found, hence
  // the step back to the last post itself.
  const auto last_post = std::find(log.rbegin(), log.rend(), "S /vas/post").base() - 1;
  EXPECT_LT(std::find(log.begin(), log.end(), "R"), last_post);
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(0, offline_storage_size);
  EXPECT_FALSE(exists(posts_path()));
}

TEST_F(OfflinePosts, ARefusedPostStaysStored) {
  ASSERT_EQ(1, post("one", 1));
  // The peer has no reply for this address, which makes it a refusal between two posts that are
  // answered.
  ASSERT_EQ(1, post("two", 2, "SRV1", 1, "/vas/refused"));
  ASSERT_EQ(1, post("three", 3));
  // A page fetch passes over the refusal.
  peer().replies["/vas/a.css"] = reply("text/css", "a");
  EXPECT_EQ(0, http_retrieve("/vas/a.css"));
  // The posts on both sides of the refusal were removed, and the record between them is all that
  // the file and the count still hold.
  EXPECT_EQ((std::vector<uint32_t>{2}), listed());
  EXPECT_EQ(static_cast<int32_t>(record_size("two", "SRV1", "/vas/refused")), offline_storage_size);
  EXPECT_EQ(static_cast<int32_t>(posts_file().size()), offline_storage_size);
  // A post sent online stops at it.
  EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, post("now", 4, "SRV1", 0));
  EXPECT_EQ(1, read_int(system_scope, "cvbr.econn"));
  ASSERT_EQ(0, relist());
  EXPECT_EQ((std::vector<uint32_t>{2}), listed());
}

TEST_F(OfflinePosts, PoolOffKeepsPostsOutOfConnectionsWithoutAPage) {
  ASSERT_EQ(1, post("one", 1));
  // Each of these spellings holds the stored post back, whatever the case or length. The update
  // mask asks for everything, so the variable alone makes the difference.
  for (const char* value : {"no", "NO", "n"}) {
    set_text("cvbr.connect.pool_off", value);
    EXPECT_EQ(0, http_connect_cvgw(HTTP_UPDATE_ALL, nullptr)) << value;
    EXPECT_TRUE(posted().empty()) << value;
  }
  set_text("cvbr.connect.pool_off", "yes");
  EXPECT_EQ(0, http_connect_cvgw(HTTP_UPDATE_ALL, nullptr));
  EXPECT_EQ(1u, posted().size());
  EXPECT_TRUE(listed().empty());
}

TEST_F(OfflinePosts, AWalkWithoutServiceLeavesPostsOfKnownServices) {
  // Known services are told by name, and this entry knows just the name that SRV1 carries.
  service_name_known_entry.install([](const char* name) { return std::strcmp(name, "Shop") == 0; });
  ASSERT_EQ(1, post("own", 1, "SRV1"));
  // The name is taken away before the post is stored, so the record does not carry one that the
  // entry knows.
  names.erase("SRV2");
  ASSERT_EQ(1, post("orphan", 2, "SRV2"));
  service_set_current_id("SYST");
  // The system's walk takes the post whose service is unknown and leaves the other for its own
  // service to send.
  EXPECT_EQ(0, http_connect_cvgw(HTTP_UPDATE_OFFLINE, nullptr));
  ASSERT_EQ(1u, posted().size());
  EXPECT_EQ(request_of("orphan", "SRV2"), posted()[0]);
  EXPECT_EQ((std::vector<uint32_t>{1}), listed());

  // Its own service's walk takes it.
  service_set_current_id("SRV1");
  EXPECT_EQ(0, http_connect_cvgw(HTTP_UPDATE_OFFLINE, nullptr));
  EXPECT_EQ(2u, posted().size());
  EXPECT_TRUE(listed().empty());
}

TEST_F(OfflinePosts, SendOfflinePostsSendsEveryPostInItsOwnConnection) {
  // With nothing stored the call succeeds without opening a connection.
  EXPECT_EQ(0, send_offline_posts(nullptr));
  EXPECT_EQ(0, peer().connects);
  service_name_known_entry.install([](const char*) { return true; });
  ASSERT_EQ(1, post("one", 1, "SRV1"));
  ASSERT_EQ(1, post("two", 2, "SRV2"));
  EXPECT_EQ(0, send_offline_posts(nullptr));
  EXPECT_EQ(1, peer().connects);
  // Each reply is read before the next post goes, unlike the walk ahead of a page, where the sends
  // come first. Both services' posts share the one connection.
  EXPECT_EQ((std::vector<std::string>{"S /vas/post", "R", "S /vas/post", "R"}), peer().log);
  EXPECT_FALSE(http_is_open());
  EXPECT_EQ(0, offline_storage_size);
  EXPECT_FALSE(exists(posts_path()));
}

TEST_F(OfflinePosts, CancelRemovesOnePostOfTheCurrentService) {
  ASSERT_EQ(1, post("one", 1, "SRV1"));
  ASSERT_EQ(1, post("two", 2, "SRV2"));
  ASSERT_EQ(1, post("three", 3, "SRV1"));
  // An unknown number and a post of another service give the same code, so the caller cannot tell
  // them apart.
  EXPECT_EQ(HTTP_ERR_POST_NOT_FOUND, http_cancel(9));
  EXPECT_EQ(HTTP_ERR_POST_NOT_FOUND, http_cancel(2));  // another service's
  EXPECT_EQ(0, http_cancel(1));
  EXPECT_EQ((std::vector<uint32_t>{2, 3}), listed());
  EXPECT_EQ(static_cast<int32_t>(posts_file().size()), offline_storage_size);
  // Listing from the file shows that the removal reached the disk and not just memory.
  ASSERT_EQ(0, relist());
  EXPECT_EQ((std::vector<uint32_t>{2, 3}), listed());
  service_set_current_id("SYST");
  // The system service may cancel a post that was refused to another service above.
  EXPECT_EQ(0, http_cancel(2));
  EXPECT_EQ((std::vector<uint32_t>{3}), listed());
  EXPECT_EQ(static_cast<int32_t>(record_size("three")), offline_storage_size);
}

TEST_F(OfflinePosts, ACancelThatCannotCompleteKeepsThePost) {
  ASSERT_EQ(1, post("one", 1));
  ASSERT_EQ(1, post("two", 2));
  const Bytes before = posts_file();
  // A header that no longer names the post.
  Bytes damaged = before;
  // The record no longer matches the post listed in memory, so the cancel stops and the list stays
  // as it was.
  damaged[8] = 0x55;
  write_bytes(posts_path(), damaged);
  EXPECT_EQ(HTTP_ERR_POSTS_COMPRESS, http_cancel(1));
  EXPECT_EQ((std::vector<uint32_t>{1, 2}), listed());
  // The good file is put back first, so that the second failure comes from the write alone.
  write_bytes(posts_path(), before);
  // A compression that cannot write.
  zuk::terminal::fileop_fail_once_after(0);
  EXPECT_EQ(HTTP_ERR_POSTS_COMPRESS, http_cancel(1));
  zuk::terminal::fileop_cut_clear();
  EXPECT_EQ((std::vector<uint32_t>{1, 2}), listed());
  EXPECT_EQ(before, posts_file());
  EXPECT_EQ(static_cast<int32_t>(before.size()), offline_storage_size);
}

TEST_F(OfflinePosts, PurgeFromAnEmbeddedPageRemovesEveryPost) {
  EXPECT_EQ(0, http_post_purge());
  ASSERT_EQ(1, post("one", 1, "SRV1"));
  ASSERT_EQ(1, post("two", 2, "SRV2"));
  ASSERT_EQ(1, post("three", 3, "SRV1"));
  // From an ordinary page the purge is limited to the current service, so the post of SRV2 stays.
  EXPECT_EQ(0, http_post_purge());
  EXPECT_EQ((std::vector<uint32_t>{2}), listed());
  EXPECT_EQ(static_cast<int32_t>(posts_file().size()), offline_storage_size);
  ASSERT_EQ(1, post("four", 4, "SRV1"));
  set_text("cvbr.current_uri", "emb://embedded.tml");
  // From an embedded page the same call passes over the service, and with no record left both the
  // file and its working copy are removed.
  EXPECT_EQ(0, http_post_purge());
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(0, offline_storage_size);
  EXPECT_FALSE(exists(posts_path()));
  EXPECT_FALSE(exists(backup_path()));
}

TEST_F(OfflinePosts, PrintTellsTheRendererWhetherTheServiceHasPosts) {
  static std::vector<int> calls;
  calls.clear();
  EXPECT_EQ(HTTP_ERR_POST_PROCESSING, http_print(nullptr));  // no renderer yet
  http_print_posts_entry.install([](rnm_cx*, int present) {
    calls.push_back(present);
    return 0;
  });
  ASSERT_EQ(1, post("one", 1, "SRV2"));
  // The one stored post belongs to another service, so the renderer is told 0. The system service,
  // asked next, sees that post and passes 1.
  EXPECT_EQ(0, http_print(nullptr));
  service_set_current_id("SYST");
  EXPECT_EQ(0, http_print(nullptr));
  EXPECT_EQ((std::vector<int>{0, 1}), calls);
  service_set_current_id(nullptr);
  EXPECT_EQ(HTTP_ERR_POST_PROCESSING, http_print(nullptr));
  // A service is set again so that the missing one cannot cause the error below: it comes from the
  // renderer, whose own code is replaced by the general one.
  service_set_current_id("SRV2");
  http_print_posts_entry.install([](rnm_cx*, int) { return -32906; });
  EXPECT_EQ(HTTP_ERR_POST_PROCESSING, http_print(nullptr));
}

TEST_F(OfflinePosts, StartListsTheFileAndRefusesATruncatedOne) {
  ASSERT_EQ(1, post("one", 1));
  ASSERT_EQ(1, post("two", 2));
  const Bytes file = posts_file();
  // One byte short, the last record claims more than the file holds. The whole file is refused, so
  // even the first post, which is complete, is not listed.
  write_bytes(posts_path(), Bytes(file.begin(), file.end() - 1));
  EXPECT_EQ(HTTP_ERR_POSTS_CORRUPTED, relist());
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(0, offline_storage_size);
  std::filesystem::remove(posts_path());
  std::filesystem::remove(backup_path());
  // With neither file there the start succeeds with no posts; absence is not damage.
  EXPECT_EQ(0, relist());
  EXPECT_TRUE(listed().empty());
  // A missing file comes back from its working copy.
  write_bytes(backup_path(), file);
  EXPECT_EQ(0, relist());
  EXPECT_EQ((std::vector<uint32_t>{1, 2}), listed());
}

TEST_F(OfflinePosts, AnUpgradeMigratesAVersionOneFile) {
  const Bytes request = request_of("old post");
  // The header is zeroed throughout, which ends the texts copied into it below without their
  // closing zero.
  Bytes v1(OFFLINE_POST_HEADER_V1_SIZE, 0);
  zuk::le::write16(v1, 0, 1);
  // The size field covers the header and the request together, as the current format's does.
  zuk::le::write32(v1, 4, static_cast<uint32_t>(v1.size() + request.size()));
  zuk::le::write32(v1, 8, 77);
  std::memcpy(v1.data() + 16, "/vas/post", 9);
  std::memcpy(v1.data() + 274, "SRV1", 4);
  v1.insert(v1.end(), request.begin(), request.end());
  write_bytes(posts_path(), v1);
  // Migration rewrites the file and has to come before the listing, which then finds records in
  // the current format.
  ASSERT_EQ(0, http_offline_migrate());
  ASSERT_EQ(0, relist());
  EXPECT_EQ((std::vector<uint32_t>{77}), listed());
  const Bytes file = posts_file();
  // The header grew to 600 bytes while the request behind it kept its length; the version field
  // now reads 3.
  ASSERT_EQ(600 + request.size(), file.size());
  EXPECT_EQ(3, zuk::le::read16(file, 0));
  EXPECT_EQ(static_cast<int32_t>(file.size()), offline_storage_size);
  // The old record was given no service name, so the migrated one gets this placeholder.
  EXPECT_STREQ("unknown", offline_store_glob().posts.front().service_name);
  // And it is sent like any other.
  peer().replies["/vas/a.css"] = reply("text/css", "a");
  ASSERT_EQ(0, http_retrieve("/vas/a.css"));
  ASSERT_EQ(1u, posted().size());
  // The request arrives unchanged by the migration.
  EXPECT_EQ(request, posted()[0]);
}

}  // namespace
