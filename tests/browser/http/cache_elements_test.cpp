// Elements: making room, validating, removing, refreshing, open files.
#include "browser/cvbr/cache_guard.h"
#include "browser/services/service_state_query.h"
#include "tests/browser/http/cache_fixture.h"

namespace {

using ElementTest = CacheTest;

// Fills slots [from, to) with loading-free elements of `service`.
void fill(int from, int to, const char* service, bool cacheable = true) {
  // Element /pN gets slot N only because a new element takes the lowest free slot and the tests
  // fill an empty cache in rising order.
  for (int n = from; n < to; ++n) {
    auto r = cache_find_create(("/p" + std::to_string(n) + ".css").c_str(), service);
    ASSERT_TRUE(r.ok()) << n;
    // A new element starts as loading, and loading elements are kept when room is made, so without
    // this line they could not be evicted.
    r.value()->is_loading = false;
    r.value()->is_cacheable = cacheable;
  }
}

TEST_F(ElementTest, AboveThreeQuartersUncacheableElementsGoButTheCurrentPage) {
  fill(0, 100, "SRV1");
  fill(100, 144, "SRV1", false);  // 144 of 192: 75 %
  cache_slot(100)->is_loading = true;
  cache_slot(101)->is_loaded = true;
  // The fragment has to be ignored for the address to match /p102.css.
  vars["cvbr.current_uri"] = "/p102.css#s1";
  auto r = cache_find_create("/new.css", "SRV1");
  ASSERT_TRUE(r.ok());
  int left = 0;
  for (int n = 100; n < 144; ++n) left += cache_slot(n) != nullptr;
  EXPECT_EQ(left, 4);  // the three kept and the new element
  EXPECT_NE(cache_slot(100), nullptr);
  EXPECT_NE(cache_slot(101), nullptr);
  EXPECT_NE(cache_slot(102), nullptr);
  // Slots 103 to 143 were emptied, and the new element takes the first of them.
  EXPECT_EQ(r.value()->cache_id, 103);
  EXPECT_TRUE(r.value()->is_loading);
  EXPECT_TRUE(r.value()->is_cacheable);
  EXPECT_STREQ(r.value()->service_id, "SRV1");
}

TEST_F(ElementTest, AboveNinetyNinePercentOtherServicesGoInSlotOrder) {
  fill(0, 10, "SYST");
  fill(10, 13, "SRV2");
  fill(13, 192, "SRV1");
  auto r = cache_find_create("/new.css", "SRV1");
  ASSERT_TRUE(r.ok());
  // The system's elements in the lowest slots are passed over, so slot 10 is the first candidate.
  // 191 of 192 slots is about 99.5 %, which is already low enough for slot 11 to stay.
  EXPECT_EQ(r.value()->cache_id, 10);  // one removed brought it to 99 %
  EXPECT_NE(cache_slot(11), nullptr);
  EXPECT_NE(cache_slot(0), nullptr);
}

// Elements awaiting their replies are never evicted: the next candidate
// goes, and with none left the cache is at its limit.
TEST_F(ElementTest, RequestedElementsKeepTheirSlots) {
  fill(0, 192, "SRV2");
  for (int n = 0; n < 192; ++n) cache_slot(n)->is_requested = true;
  EXPECT_EQ(cache_find_create("/new.css", "SRV1").error(), -32426);
  // Names an empty slot "free", so that a wrongly evicted element shows up as a failed comparison
  // and not as a null access.
  const auto owner = [](int n) { return cache_slot(n) != nullptr ? std::string(cache_slot(n)->service_id) : "free"; };
  for (int n = 0; n < 192; ++n) EXPECT_EQ(owner(n), "SRV2") << n;

  // Slot 150 is now the only candidate, so the new element must land exactly there.
  cache_slot(150)->is_requested = false;
  auto r = cache_find_create("/new.css", "SRV1");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value()->cache_id, 150);
  EXPECT_STREQ(r.value()->service_id, "SRV1");
  for (int n = 0; n < 192; ++n) {
    if (n != 150) {
      EXPECT_EQ(owner(n), "SRV2") << n;
    }
  }
}

// Step two spares them as well, uncacheable or not.
TEST_F(ElementTest, AboveThreeQuartersARequestedUncacheableElementStays) {
  fill(0, 144, "SRV1", false);
  cache_slot(7)->is_requested = true;
  ASSERT_TRUE(cache_find_create("/new.css", "SRV1").ok());
  EXPECT_NE(cache_slot(7), nullptr);
  // The neighbour differs only in the flag, which shows that the flag is what kept slot 7.
  EXPECT_EQ(cache_slot(6), nullptr);
}

// Neither the system's elements nor those of the asking service are evicted for being over the
// limit, and as all of them are cacheable, no uncacheable one can go instead. The failed creation
// leaves the 192 elements as they were.
TEST_F(ElementTest, FullOfOwnAndSystemElementsIsTheLimit) {
  fill(0, 96, "SYST");
  fill(96, 192, "SRV1");
  auto r = cache_find_create("/new.css", "SRV1");
  EXPECT_EQ(r.error(), -32426);
  EXPECT_EQ(element_set().size(), 192u);
}

TEST_F(ElementTest, IdlePageBelongsToTheSystem) {
  auto r = cache_find_create("SRV1:///vas/services/idle.tml", "SRV1");
  ASSERT_TRUE(r.ok());
  EXPECT_STREQ(r.value()->service_id, "SYST");
  // The service prefix is cut off the address before it is stored, and the idle page goes to SYST
  // whichever service asks for it.
  EXPECT_EQ(r.value()->uri, "/vas/services/idle.tml");
  EXPECT_EQ(cache_find_by_uri("emb://x.tml", "SRV1"), nullptr);
  auto emb = cache_find_create("emb://x.tml", "SYST");
  ASSERT_TRUE(emb.ok());
  // An embedded page is found from a service that does not own it.
  EXPECT_EQ(cache_find_by_uri("emb://x.tml", "SRV9"), emb.value());
}

TEST_F(ElementTest, ValidateAnswers) {
  struct Case {
    bool cacheable, loading, requested, permanent;
    uint32_t expires;
    int want;
  };
  const uint32_t now = cache_utc_now();
  // The order of the tests matters: uncacheable gives -1 first, then loading or requested gives -2
  // even for a permanent element, and only then does permanent outrank the expiry time. An element
  // expiring exactly now is already stale; the 100 seconds leave room for the clock to move on
  // during the test.
  const Case cases[] = {
      {false, false, false, false, CACHE_NEVER_EXPIRES, -1}, {true, true, false, true, 0, -2},
      {true, false, true, true, 0, -2},                        {true, false, false, true, 0, 0},
      {true, false, false, false, now + 100, 0},               {true, false, false, false, now, -2},
      {true, false, false, false, 0, -2},                      {true, false, false, false, CACHE_NEVER_EXPIRES, 0},
  };
  for (const Case& c : cases) {
    cache_elem e;
    e.is_cacheable = c.cacheable;
    e.is_loading = c.loading;
    e.is_requested = c.requested;
    e.is_permanent = c.permanent;
    e.expires = c.expires;
    EXPECT_EQ(cache_validate(&e), c.want) << c.cacheable << c.loading << c.requested << c.permanent << " " << c.expires;
  }
}

TEST_F(ElementTest, RemovingAsUnavailableDropsFilesAndDescriptor) {
  cache_elem* a = stored("/a.css", "SRV1");
  cache_elem* b = stored("/b.css", "SRV1");
  write_bytes(data_path(a->cache_id, "_id"), {});
  // The numbers are copied first, because removal empties the slots these pointers lead to.
  const int ida = a->cache_id;
  const int idb = b->cache_id;
  // Code -32402 also deletes the data file, the "_id" file and the stored descriptor. With -32400
  // they remain, so the reload below brings the second element back.
  cache_remove(a, -32402);
  cache_remove(b, -32400);
  EXPECT_FALSE(std::filesystem::exists(data_path(ida)));
  EXPECT_FALSE(std::filesystem::exists(data_path(ida, "_id")));
  EXPECT_TRUE(std::filesystem::exists(data_path(idb)));
  ASSERT_EQ(0, reload());
  EXPECT_EQ(cache_slot(ida), nullptr);
  EXPECT_NE(cache_slot(idb), nullptr);  // only its slot in memory went
}

TEST_F(ElementTest, UpdateErrorRemovesAnUnavailableStoredElement) {
  cache_elem* a = stored("/a.css", "SRV1");
  a->is_requested = true;
  const int id = a->cache_id;
  // The answer 0 means the error was dealt with by removing the element. An element that is still
  // loading stays, and the error is handed back to the caller.
  EXPECT_EQ(0, cache_update_error(-32402, a));
  EXPECT_EQ(cache_slot(id), nullptr);
  auto r = cache_find_create("/b.css", "SRV1");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(-32402, cache_update_error(-32402, r.value()));  // still loading: kept
  EXPECT_EQ(-32404, cache_update_error(-32404, r.value()));
  EXPECT_EQ(cache_slot(r.value()->cache_id), r.value());
}

TEST_F(ElementTest, RefreshRequestsStaleTaggedEntriesOrAllWithPolicyAll) {
  cache_elem* page = stored("/page.tml", "SRV1");
  cache_elem* fresh = stored("/fresh.css", "SRV1");
  cache_elem* stale = stored("/stale.css", "SRV1");
  cache_elem* untagged = stored("/untagged.css", "SRV1");
  cache_elem* other = stored("/other.css", "SRV2");
  cache_elem* idle = stored("/vas/services/idle.tml", "SYST");
  fresh->expires = CACHE_NEVER_EXPIRES;
  for (cache_elem* e : {fresh, stale, other}) std::strcpy(e->etag, "t");
  (void)untagged;
  (void)idle;
  ASSERT_EQ(0, cache_update_start(page, "SRV1", 0));
  // The idle page is requested although it has no tag. The untagged style sheet, the page being
  // shown and the other service's element are left out.
  EXPECT_EQ(sent, (std::vector<std::string>{"/stale.css", "/vas/services/idle.tml"}));
  // Ends the first refresh before the next one starts; the list is cleared so that it holds only
  // the second one's requests.
  cache_update_finish();
  sent.clear();
  vars["cvbr.cache_update_policy"] = "all";
  ASSERT_EQ(0, cache_update_start(page, "SRV1", 0));
  // The policy "all" lifts the test for staleness but not the one for a tag: /untagged.css is
  // still missing.
  EXPECT_EQ(sent, (std::vector<std::string>{"/fresh.css", "/stale.css", "/vas/services/idle.tml"}));
}

TEST_F(ElementTest, RefreshSkipsDisabledServicesAndReportsSendFailure) {
  cache_elem* a = stored("/a.css", "SRV1");
  std::strcpy(a->etag, "t");
  service_disabled_entry.install([](const char* id) { return std::strcmp(id, "SRV1") == 0; });
  ASSERT_EQ(0, cache_update_start(nullptr, "SRV1", 0));
  EXPECT_TRUE(sent.empty());
  // The hook has to go first, or the next call would skip the service and not reach the failing
  // sender.
  service_disabled_entry.install(nullptr);
  http_set_cache_sender([](cache_elem*) { return -32401; });
  // The sender's own code is not passed on; the caller gets -32422 for it.
  EXPECT_EQ(-32422, cache_update_start(nullptr, "SRV1", 0));
  vars["cvbr.connect.sync_cache"] = "No";
  // The sender would still fail, so the 0 shows that nothing was sent.
  EXPECT_EQ(0, cache_update_start(nullptr, "SRV1", 0));
}

TEST_F(ElementTest, AtMostFiveDataFilesStayOpenTheOldestCloses) {
  std::vector<cache_elem*> elems;
  for (int n = 0; n < 6; ++n) elems.push_back(stored(("/f" + std::to_string(n) + ".css").c_str(), "SRV1"));
  for (int n = 0; n < 5; ++n) ASSERT_NE(0u, cache_getfd(elems[static_cast<std::size_t>(n)]));
  ASSERT_NE(0u, cache_getfd(elems[0]));  // used again: /f1 is now the oldest
  ASSERT_NE(0u, cache_getfd(elems[5]));
  // A descriptor of 0 means that the file is closed.
  EXPECT_EQ(elems[1]->fd, 0u);
  int open = 0;
  for (cache_elem* e : elems) open += e->fd != 0;
  EXPECT_EQ(open, 5);
}

TEST_F(ElementTest, PurgeRemovesTheServicesNonPermanentElements) {
  stored("/a.css", "SRV1")->is_permanent = true;
  stored("/b.css", "SRV1");
  stored("/c.css", "SRV2");
  ASSERT_EQ(0, http_serv_cache_purge("SRV1"));
  // Each entry is the slot number and the address. The remaining elements keep their slots, so
  // number 1 is simply free.
  EXPECT_EQ(element_set(), (std::vector<std::string>{"0:/a.css", "2:/c.css"}));
}

}  // namespace

namespace {

using PassTest = CacheTest;

// The pass has a fixed order: cache_purge_embedded marks the embedded pages as loading,
// cache_update clears the mark of each page installed again, and cache_cleanup_embedded removes
// those still marked. Being permanent does not save a page here.
TEST_F(PassTest, EmbeddedPassKeepsLoadedPagesAndStalesTheRest) {
  cache_elem* kept = stored("emb://a.tml", "SYST");
  cache_elem* gone = stored("emb://b.tml", "SYST");
  cache_elem* plain = stored("/c.css", "SRV1");
  kept->is_permanent = gone->is_permanent = true;
  plain->expires = CACHE_NEVER_EXPIRES;
  cache_update_finish();
  cache_purge_embedded();
  EXPECT_TRUE(kept->is_loading && gone->is_loading && !plain->is_loading);
  ASSERT_EQ(0, cache_update(kept));  // re-installed
  cache_cleanup_embedded(1);
  EXPECT_EQ(element_set(), (std::vector<std::string>{"0:emb://a.tml", "2:/c.css"}));
  EXPECT_FALSE(kept->is_loading || kept->is_loaded);
  EXPECT_EQ(plain->expires, 0u);
  EXPECT_STREQ(plain->etag, "--wrong etag--");
  // The replaced tag must also be in the stored descriptor, or a restart would bring back the old
  // one.
  ASSERT_EQ(0, reload());
  EXPECT_STREQ(cache_slot(2)->etag, "--wrong etag--");
}

TEST_F(PassTest, FailedLinkPassMarksItsPagesToUpdate) {
  cache_elem* a = stored("/a.tml", "SRV1");
  cache_elem* b = stored("/b.tml", "SRV1");
  a->links_loading = b->links_loading = true;
  a->expires = b->expires = CACHE_NEVER_EXPIRES;
  cache_links_finalize(1);
  EXPECT_FALSE(a->links_loading);
  EXPECT_EQ(a->expires, CACHE_NEVER_EXPIRES);
  // Only a page marked as loading its links is affected by a pass's end, so b is marked again
  // before the failing one. Success leaves the expiry time alone; failure sets it to 0 and spoils
  // the tag.
  b->links_loading = true;
  cache_links_finalize(0);
  EXPECT_EQ(b->expires, 0u);
  EXPECT_STREQ(b->etag, "--wrong etag--");
}

TEST_F(PassTest, IdlePageExpiresAndTheGuardForgetsOnRecovery) {
  cache_elem* idle = stored("/vas/services/idle.tml", "SYST");
  idle->expires = CACHE_NEVER_EXPIRES;
  http_expire_idle_page();
  EXPECT_EQ(idle->expires, 0u);
  EXPECT_STREQ(idle->etag, "--wrong etag--");
  CvbrCacheAttacked("SYST");
  EXPECT_TRUE(cvbr_cache_guard_state().attacked);
  // SYST raises the flag but is not recorded as the attacked service.
  EXPECT_STREQ(cvbr_cache_guard_state().attacked_sid, "");
  CvbrCacheAttacked("00A1x");
  // The service number is cut to four characters.
  EXPECT_STREQ(cvbr_cache_guard_state().attacked_sid, "00A1");
  CvbrCacheRecovered();
  EXPECT_FALSE(cvbr_cache_guard_state().attacked);
}

}  // namespace
