// Page retrieval through the pipeline: fresh pages, fetches, failures, the
// update requestors, linked pages and the gateway's own connection.
#include "tests/browser/http/gateway_peer.h"
#include "varlib/varlib.h"

namespace {

using namespace http_test;

// Drives page retrieval against an in-process peer that answers from a table of replies and
// records connections, requests and the order of sends and reads. A test fills the table, calls
// the client, then compares the peer's records with the cache. An address without a reply in the
// table stands for a missing page. The requestors are lambdas without captures, so they report
// through the static call list, which is emptied before each test because it outlives the fixture
// object.
class RetrieveTest : public PipelineTest {
 protected:
  static inline std::vector<std::string> calls;

  void SetUp() override {
    PipelineTest::SetUp();
    calls.clear();
  }

  // Queues a page on the client's shared list of links. The element is allocated here and left to
  // that list, which the tests expect to be empty once the connection has closed.
  static void link(const char* href, uint8_t kind) {
    auto* l = new tml_resource_struct{};
    std::strcpy(l->href, href);
    l->rev = kind;
    list_add_tail(&l->list, http_links_list());
  }
};

TEST_F(RetrieveTest, AFreshPageOpensNoConnection) {
  // The expiry value alone makes the stored page fresh; nothing is set up at the peer for its
  // address.
  stored("/vas/a.css", "SRV1")->expires = CACHE_NEVER_EXPIRES;
  EXPECT_EQ(0, http_retrieve("/vas/a.css"));
  EXPECT_EQ(0, peer().connects);
  // These two schemes have no stored page here, yet they succeed without a connection.
  EXPECT_EQ(0, http_retrieve("emb://anything.tml"));
  EXPECT_EQ(0, http_retrieve("tmlvar://v"));
  EXPECT_EQ(0, peer().connects);
}

TEST_F(RetrieveTest, APageIsFetchedStoredAndThenFresh) {
  peer().replies["/vas/a.css"] = reply("text/css", "body{}");
  // The dot segment has to be gone before the request is built, since both the expected request
  // and the cached page use the short address.
  ASSERT_EQ(0, http_retrieve("/vas/./a.css"));
  ASSERT_EQ(1u, peer().requests.size());
  // The expected request comes from the client's own builder, fed an element in the state a first
  // fetch would give it: loading, with no tag and the current service.
  cache_elem expected;
  expected.uri = "/vas/a.css";
  expected.is_loading = true;
  std::memcpy(expected.service_id, "SRV1", 4);
  Bytes get(HTTP_GET_MAX_SIZE);
  uint8_t* pos = get.data();
  // The buffer starts at the largest size and is then cut to the length the builder returned.
  // Shrinking a vector does not move its data, so the bytes written through the pointer stay.
  get.resize(static_cast<std::size_t>(http_parser_construct_get(&expected, &pos)));
  EXPECT_EQ(get, peer().requests[0]);
  EXPECT_EQ("body{}", cached_text("/vas/a.css"));
  EXPECT_FALSE(http_is_open());
  // The second call finds the page fresh, so the connection count remains 1.
  EXPECT_EQ(0, http_retrieve("/vas/a.css"));
  EXPECT_EQ(1, peer().connects);
}

TEST_F(RetrieveTest, AStalePageIsRevalidatedAndKeptOnNotModified) {
  cache_elem* e = stored("/vas/a.css", "SRV1", "old");
  // An expiry of 0 makes the page stale, and the tag gives the request something to be checked
  // against.
  e->expires = 0;
  std::strcpy(e->etag, "v1");
  peer().replies["/vas/a.css"] = {0x04, 0x34, 0x00};
  ASSERT_EQ(0, http_retrieve("/vas/a.css"));
  ASSERT_EQ(1u, peer().requests.size());
  const Bytes& get = peer().requests[0];
  // The tag travels as a field byte, its characters and a closing zero, so the search cannot match
  // a longer tag that merely begins with v1.
  const Bytes tag{0x99, 'v', '1', 0};
  EXPECT_NE(get.end(), std::search(get.begin(), get.end(), tag.begin(), tag.end()));
  EXPECT_EQ("old", cached_text("/vas/a.css"));
}

// The reply carries the new tag v2 first and a field the parser rejects after it. Had v2 been kept
// from the failed reply, the next refresh would ask about v2, and a not-modified answer would
// confirm the old text under a tag it never had.
TEST_F(RetrieveTest, ARefreshFailingOnALaterFieldKeepsTheOldTagForTheNextRefresh) {
  cache_elem* e = stored("/vas/a.css", "SRV1", "old");
  e->expires = 0;
  std::strcpy(e->etag, "v1");
  Bytes fields{0x93};
  append(fields, "v2");
  fields.push_back(0x90);  // no such field
  peer().replies["/vas/a.css"] = reply("text/css", "new", fields);
  ASSERT_EQ(0, http_open());
  // Starting the update succeeds; the bad field shows up when the replies are processed.
  ASSERT_EQ(0, cache_update_start(nullptr, "SRV1", 0));
  EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, http_process_updates(nullptr));
  http_close();
  EXPECT_STREQ("v1", e->etag);

  peer().replies["/vas/a.css"] = {0x04, 0x34, 0x00};
  ASSERT_EQ(0, http_open());
  ASSERT_EQ(0, cache_update_start(nullptr, "SRV1", 0));
  EXPECT_EQ(0, http_process_updates(nullptr));
  http_close();
  ASSERT_EQ(2u, peer().requests.size());
  // The peer keeps requests across connections, so index 1 is the second refresh.
  const Bytes& get = peer().requests[1];
  const Bytes tag{0x99, 'v', '1', 0};
  EXPECT_NE(get.end(), std::search(get.begin(), get.end(), tag.begin(), tag.end()));
  EXPECT_EQ("old", cached_text("/vas/a.css"));
}

TEST_F(RetrieveTest, AMissingPageIsRemovedAndReported) {
  // Two codes come out of one failure: the caller gets the general update error, while the error
  // variable holds the more exact reason.
  EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, http_retrieve("/vas/none.css"));
  EXPECT_EQ(nullptr, cache_find_by_uri("/vas/none.css", "SRV1"));
  EXPECT_EQ(HTTP_ERR_NOT_CACHED, cvbr_error_code);
  EXPECT_FALSE(http_is_open());
}

TEST_F(RetrieveTest, AGetLongerThanItsRoomIsNotSent) {
  // The service's name is part of the request, so a name as long as the whole room leaves no space
  // for the rest. The length is refused before anything is sent, and the element made for the
  // fetch is removed.
  names["SRV1"] = std::string(HTTP_GET_MAX_SIZE, 'n');
  EXPECT_EQ(HTTP_ERR_URI_LENGTH, http_retrieve("/vas/a.css"));
  EXPECT_TRUE(peer().requests.empty());
  EXPECT_EQ(HTTP_ERR_URI_LENGTH, cvbr_error_code);
  EXPECT_EQ(nullptr, cache_find_by_uri("/vas/a.css", "SRV1"));
}

TEST_F(RetrieveTest, AnUnreachableGatewayRemovesTheElement) {
  peer().connect_answer = -1;
  // A failed connection gives its own code, and the element made for the fetch does not stay
  // behind as an empty page.
  EXPECT_EQ(HTTP_ERR_CONNECT, http_retrieve("/vas/a.css"));
  EXPECT_EQ(nullptr, cache_find_by_uri("/vas/a.css", "SRV1"));
}

TEST_F(RetrieveTest, RequestorsRunConfigurationPostsThenCache) {
  http_set_requestor(HTTP_UPDATE_CONFIG, [](cache_elem*, const char* s, int b) {
    calls.push_back("config " + std::string(s != nullptr ? s : "-") + " " + std::to_string(b));
    return 0;
  });
  http_set_requestor(HTTP_UPDATE_OFFLINE, [](cache_elem*, const char*, int) {
    calls.push_back("posts");
    return 0;
  });
  http_set_requestor(HTTP_UPDATE_CACHE, [](cache_elem*, const char*, int) {
    calls.push_back("cache");
    return 0;
  });
  peer().replies["/vas/a.css"] = reply("text/css", "x");
  ASSERT_EQ(0, http_retrieve("/vas/a.css"));
  // The configuration requestor receives the current service and a flag of 1.
  EXPECT_EQ((std::vector<std::string>{"config SRV1 1", "posts", "cache"}), calls);

  calls.clear();
  ASSERT_EQ(0, http_open());
  // The mask leaves the configuration out. The list was emptied before the connection was opened,
  // so the exact match also shows that opening one runs no requestor.
  EXPECT_EQ(0, http_send_updates(nullptr, HTTP_UPDATE_OFFLINE | HTTP_UPDATE_CACHE, 1, 0));
  EXPECT_EQ((std::vector<std::string>{"posts", "cache"}), calls);
  http_close();
}

TEST_F(RetrieveTest, TheFirstFailingRequestorEndsThePass) {
  http_set_requestor(HTTP_UPDATE_CONFIG, [](cache_elem*, const char*, int) { return -32421; });
  http_set_requestor(HTTP_UPDATE_OFFLINE, [](cache_elem*, const char*, int) {
    calls.push_back("posts");
    return 0;
  });
  // The configuration's code comes back unchanged, and the posts requestor, next in order, is not
  // reached.
  EXPECT_EQ(-32421, http_send_updates(nullptr, HTTP_UPDATE_ALL, 1, 0));
  EXPECT_TRUE(calls.empty());
}

TEST_F(RetrieveTest, UpdatesGoOncePerServiceUntilAskedAgain) {
  static bool claimed = false;
  // Stands in for the per-service mark: the exchange yields true on the first claim and false on
  // later ones. The flag is static so that a lambda without captures can reach it, and is
  // therefore reset by hand below.
  service_claim_updates_entry.install([](const char*) { return std::exchange(claimed, true) == false; });
  vars["cvbr.connect.sync_config"] = "no";  // no connection is open for the system's requests
  http_set_requestor(HTTP_UPDATE_CACHE, [](cache_elem*, const char*, int) {
    calls.push_back("cache");
    return 0;
  });
  claimed = false;
  EXPECT_EQ(0, http_send_updates(nullptr, HTTP_UPDATE_ALL, 0, 0));
  EXPECT_EQ(0, http_send_updates(nullptr, HTTP_UPDATE_ALL, 0, 0));
  // Two passes, one run: the second finds the mark already claimed.
  EXPECT_EQ(1u, calls.size());
  // strict ignores the marks; the system service has none.
  EXPECT_EQ(0, http_send_updates(nullptr, HTTP_UPDATE_ALL, 1, 0));
  service_set_current_id("SYST");
  EXPECT_EQ(0, http_send_updates(nullptr, HTTP_UPDATE_ALL, 0, 0));
  // One run from the marked pair, one from the strict pass and one for the system service make
  // three.
  EXPECT_EQ(3u, calls.size());
  service_set_current_id(nullptr);
  // Without a current service there is nothing to update for, and the pass fails rather than doing
  // nothing.
  EXPECT_EQ(HTTP_ERR_CACHE_CLEANUP, http_send_updates(nullptr, HTTP_UPDATE_ALL, 0, 0));
}

TEST_F(RetrieveTest, LinkedPagesGoOneByOneAndStyleSheetsAreDropped) {
  peer().replies["/vas/i1.bmp"] = reply("image/bmp", "I1");
  peer().replies["/vas/i2.bmp"] = reply("image/bmp", "I2");
  ASSERT_EQ(0, http_open());
  // The four links are queued while the connection is open, and closing it is what fetches them.
  link("/vas/s.css", HTTP_LINK_STYLESHEET);
  link("/vas/i1.bmp", 0);
  link("emb://e.bmp", 0);
  link("/vas/i2.bmp", 0);
  http_close();
  // Each request is followed by its reply before the next is sent. The style sheet and the
  // embedded picture leave no trace in the log.
  EXPECT_EQ((std::vector<std::string>{"S /vas/i1.bmp", "R", "S /vas/i2.bmp", "R"}), peer().log);
  EXPECT_EQ("I2", cached_text("/vas/i2.bmp"));
  EXPECT_TRUE(list_empty(http_links_list()));
}

TEST_F(RetrieveTest, LinkedPagesGoInBatchesWhenAsked) {
  // With this variable set, the requests of the queued links go out together before the first
  // reply is read.
  vars["http.get_in_batch"] = "yes";
  peer().replies["/vas/i1.bmp"] = reply("image/bmp", "I1");
  ASSERT_EQ(0, http_open());
  link("/vas/i1.bmp", 0);
  link("/vas/i2.bmp", 0);
  link("/vas/i3.bmp", 0);
  http_close();
  // i2 is missing: its element goes, and i3's request fails at close.
  EXPECT_EQ((std::vector<std::string>{"S /vas/i1.bmp", "S /vas/i2.bmp", "S /vas/i3.bmp", "R", "R"}), peer().log);
  EXPECT_EQ("I1", cached_text("/vas/i1.bmp"));
  EXPECT_EQ(nullptr, cache_find_by_uri("/vas/i2.bmp", "SRV1"));
}

TEST_F(RetrieveTest, AConnectionWithAnErrorFetchesNoLinkedPages) {
  ASSERT_EQ(0, http_open());
  link("/vas/i1.bmp", 0);
  // The error is marked on the open connection, so closing it discards the queued link without
  // asking the peer for it.
  http_error(HTTP_ERR_NOT_CACHED, "/x");
  http_close();
  EXPECT_TRUE(peer().requests.empty());
  EXPECT_TRUE(list_empty(http_links_list()));
}

TEST_F(RetrieveTest, AListIsFetchedInItsOwnConnection) {
  peer().replies["/vas/i1.bmp"] = reply("image/bmp", "I1");
  list_head list;
  // A list of the caller's own, apart from the shared one. The call opens a connection, fetches,
  // closes, and hands the list back empty.
  list_init(&list);
  auto* l = new tml_resource_struct{};
  std::strcpy(l->href, "/vas/i1.bmp");
  list_add_tail(&l->list, &list);
  EXPECT_EQ(0, http_retrieve_list(&list));
  EXPECT_TRUE(list_empty(&list));
  EXPECT_EQ("I1", cached_text("/vas/i1.bmp"));
  EXPECT_FALSE(http_is_open());
}

TEST_F(RetrieveTest, ALinkIsFetchedInTheOpenConnectionOrInItsOwn) {
  peer().replies["/vas/s.css"] = reply("text/css", "S");
  // The link lives on the stack and is used for two calls, so the fetch must not free it.
  tml_resource_struct l{};
  std::strcpy(l.href, "/vas/s.css");
  EXPECT_EQ(0, http_retrieve_link(&l));
  EXPECT_FALSE(http_is_open());
  EXPECT_EQ("S", cached_text("/vas/s.css"));
  std::strcpy(l.href, "/vas/t.css");
  ASSERT_EQ(0, http_open());
  // The peer has no such page. The failure is returned, but a connection the caller opened stays
  // open for the caller to close.
  EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, http_retrieve_link(&l));
  EXPECT_TRUE(http_is_open());
  http_close();
  // One connection was made by the first fetch for itself and one by the explicit open; the second
  // fetch added none.
  EXPECT_EQ(1 + 1, peer().connects);
}

TEST_F(RetrieveTest, TheGatewaysConnectionHoldsOffTheNextContact) {
  // The variable starts with an ordinary date, so the far one read back below must come from the
  // call.
  const tml_datetime now{2025, 5, 6, 7, 8, 9, 0, 0};
  ASSERT_EQ(0, VarlibAddToScope(system_scope, "cvbr.next_gateway", TML_VAR_DATE, &now, TML_VAR_DATE, 24, 1, nullptr));
  http_set_requestor(HTTP_UPDATE_CONFIG, [](cache_elem*, const char*, int b) {
    calls.push_back("config " + std::to_string(b));
    return 0;
  });
  EXPECT_EQ(0, http_connect_cvgw(HTTP_UPDATE_CONFIG, nullptr));
  EXPECT_EQ((std::vector<std::string>{"config 1"}), calls);
  auto v = VarlibRead(system_scope, "cvbr.next_gateway");
  ASSERT_TRUE(v.ok());
  const auto* dt = static_cast<const tml_datetime*>(v.value());
  // The next contact is moved to the first hour of 1 January 2170, which in effect holds it off
  // until something sets the date again.
  EXPECT_EQ(2170, dt->year);
  EXPECT_EQ(1, dt->month);
  EXPECT_EQ(1, dt->day);
  EXPECT_EQ(0, dt->hours);
  EXPECT_FALSE(http_is_open());
}

TEST_F(RetrieveTest, ATransactionPostGoesWithItsFieldsAndClearsTheAddress) {
  // The reply handler has no captures, so it hands the content out through a static string,
  // emptied first because it survives a repeated run.
  static std::string got;
  got.clear();
  peer().replies["/vas/txn"] = reply("text/xml", "OK");
  http_request rq;
  rq.rq_update = [](uint8_t* c, uint32_t n, void*) {
    got.assign(reinterpret_cast<const char*>(c), n);
    return 0;
  };
  rq.type = request_post;
  // The address is a writable buffer of full length because the call changes it: success leaves an
  // empty string in it.
  char uri[URL_MAX_LENGTH + 1] = "/vas/txn";
  EXPECT_EQ(0, http_txn_post("<x/>", 4, &rq, uri, 0));
  EXPECT_EQ("OK", got);
  EXPECT_EQ(0, uri[0]);
  ASSERT_EQ(1u, peer().requests.size());
  const Bytes& post = peer().requests[0];
  EXPECT_EQ(BHTTP_POST, post[0]);
  // These two fields go along when the last argument is 0; the next test passes 1 and finds the
  // first of them absent.
  const Bytes recon{0xBC, '0', 0, 0xC1, '0', 0};
  EXPECT_NE(post.end(), std::search(post.begin(), post.end(), recon.begin(), recon.end()));
  // The document ends the request, so its four bytes are compared from the back.
  EXPECT_EQ("<x/>", std::string(post.end() - 4, post.end()));
  EXPECT_FALSE(http_is_open());
}

TEST_F(RetrieveTest, ATransactionPostNeedsAServiceAndKeepsTheAddressOnFailure) {
  http_request rq;
  rq.type = request_post;
  char uri[URL_MAX_LENGTH + 1] = "/vas/txn";
  service_set_current_id(nullptr);
  // Refused before any sending: the count of one request further down belongs to the second call
  // alone.
  EXPECT_EQ(HTTP_ERR_NO_SERVICE, http_txn_post("<x/>", 4, &rq, uri, 1));
  service_set_current_id("SRV1");
  EXPECT_NE(0, http_txn_post("<x/>", 4, &rq, uri, 1));  // the peer has no such address
  // After a failure the address is still there, unlike after a success.
  EXPECT_EQ('/', uri[0]);
  ASSERT_EQ(1u, peer().requests.size());
  const Bytes recon{0xBC, '0', 0};
  EXPECT_EQ(peer().requests[0].end(),
            std::search(peer().requests[0].begin(), peer().requests[0].end(), recon.begin(), recon.end()));
}

TEST_F(RetrieveTest, ATransactionPostLongerThanAPageGoesWhole) {
  peer().replies["/vas/reconciliation"] = reply("text/xml", "OK");
  http_request rq;
  rq.rq_update = [](uint8_t*, uint32_t, void*) { return 0; };
  rq.type = request_post;
  char uri[URL_MAX_LENGTH + 1] = "/vas/reconciliation";
  const std::string document(54996, 'x');
  EXPECT_EQ(0, http_txn_post(document.c_str(), static_cast<uint32_t>(document.size()), &rq, uri, 1));
  ASSERT_EQ(1u, peer().requests.size());
  const Bytes& post = peer().requests[0];
  // Stops the test if the request is too short, since the next line steps back from its end by the
  // document's length and would otherwise leave the buffer.
  ASSERT_GT(post.size(), document.size());
  EXPECT_EQ(document, std::string(post.end() - static_cast<long>(document.size()), post.end()));
}

TEST_F(RetrieveTest, TheCapabilitiesRequestOpensAConnection) {
  EXPECT_EQ(0, http_send_terminal_capabilities());
  // The call leaves the connection open, so closing it is up to the caller.
  EXPECT_TRUE(http_is_open());
  http_close();
}

TEST_F(RetrieveTest, PurgingDropsTheCurrentServicesPages) {
  stored("/vas/a.css", "SRV1");
  stored("/vas/b.css", "SRV2");
  // Pages are dropped by service: the same call leaves the page of SRV2 in place. With no current
  // service it fails.
  EXPECT_EQ(0, http_cache_purge());
  EXPECT_EQ(nullptr, cache_find_by_uri("/vas/a.css", "SRV1"));
  EXPECT_NE(nullptr, cache_find_by_uri("/vas/b.css", "SRV2"));
  service_set_current_id(nullptr);
  EXPECT_EQ(HTTP_ERR_CACHE_CLEANUP, http_cache_purge());
}

}  // namespace
