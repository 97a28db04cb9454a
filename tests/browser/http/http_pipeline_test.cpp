// The request pipeline over an in-process gateway: connections, flow
// control, deferred replies, failures, requestors and linked pages.
#include "browser/cfgm/cfgm_pipeline.h"
#include "browser/http/http_post.h"
#include "tests/browser/http/gateway_peer.h"

namespace {

using namespace http_test;

// Requests with counting callbacks, sent in an open connection.
struct Probe {
  // One entry per call, as name:body, with " deferred" added when the call put the reply off.
  static inline std::vector<std::string> seen;
  static inline std::map<std::string, int> answers;  // result per address, 0 when absent
  // How many more times the reply for a name is put off; each deferral counts it down.
  static inline std::map<std::string, int> deferrals;
  static inline std::vector<int> errors;

  // Expects data to be the request's name with a closing zero. Deferrals are used up before an
  // answer is given, so a name with one deferral is seen twice.
  static int update(uint8_t* content, uint32_t len, void* data) {
    const std::string name = static_cast<const char*>(data);
    seen.push_back(name + ":" + std::string(reinterpret_cast<const char*>(content), len));
    if (deferrals[name] > 0) {
      --deferrals[name];
      seen.back() += " deferred";
      return HTTP_DEFER_REPLY;
    }
    return answers[name];
  }
  // Hands the code back, so a failed request counts as a failure for whoever processes the
  // replies.
  static int error(int code, void*) {
    errors.push_back(code);
    return code;
  }
  // The members are static and outlive a test, so SetUp has to clear them.
  static void reset() {
    seen.clear();
    answers.clear();
    deferrals.clear();
    errors.clear();
  }
};

// Requests run against a gateway inside the process: the peer holds the replies to give and
// records what it was sent, while Probe records which callbacks ran. A test opens the connection,
// sends, processes the updates and closes. Closing is part of what is tested, because it calls the
// error callback of each request still waiting.
class ClientTest : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    Probe::reset();
  }

  // Sends a GET-shaped request for `name` whose reply carries `name` as body.
  static zuk::Result<http_request*> send_named(const char* name) {
    peer().replies[name] = reply("text/css", name);
    // The first HTTP_FRAME_ROOM bytes stay free in front of the request. http_send_request gets a
    // pointer past them and a length that leaves them out.
    Bytes buf(HTTP_FRAME_ROOM);
    buf.push_back(BHTTP_GET);
    buf.push_back(static_cast<uint8_t>(std::strlen(name)));
    buf.push_back(0);
    append(buf, name, false);
    auto rq = http_send_request(buf.data() + HTTP_FRAME_ROOM, static_cast<uint32_t>(buf.size() - HTTP_FRAME_ROOM), name, 1);
    if (rq.ok()) {
      // The callbacks can be set after sending because replies are handled only in
      // http_process_updates or by a later send that drains first.
      rq.value()->rq_update = Probe::update;
      rq.value()->rq_error = Probe::error;
      // Only the pointer is kept, so the name must live until the request has been answered or
      // closed.
      rq.value()->data = const_cast<char*>(name);
    }
    return rq;
  }
};

TEST_F(ClientTest, OpenNeedsTheGatewayVariablesAndAConnection) {
  vars.erase("cvgw.port");
  EXPECT_EQ(HTTP_ERR_VARLIB, http_open());
  // Digits with a letter after them are refused as a whole, not read as 80.
  vars["cvgw.port"] = "80x";
  EXPECT_EQ(HTTP_ERR_VARLIB, http_open());
  vars["cvgw.port"] = "4433";
  vars.erase("cvgw.ip");
  EXPECT_EQ(HTTP_ERR_VARLIB, http_open());
  EXPECT_EQ(0, peer().connects);
  vars["cvgw.ip"] = "127.0.0.1";
  peer().connect_answer = -1;
  EXPECT_EQ(HTTP_ERR_CONNECT, http_open());
  EXPECT_FALSE(http_is_open());
  peer().connect_answer = 0;
  EXPECT_EQ(0, http_open());
  EXPECT_EQ(0, http_open());  // already open: nothing more
  // One refused attempt and one that succeeded. The calls with bad variables never reached the
  // peer, and neither did opening a second time.
  EXPECT_EQ(2, peer().connects);
  http_close();
  EXPECT_FALSE(http_is_open());
}

TEST_F(ClientTest, NothingIsSentWithoutAConnection) {
  auto rq = send_named("a");
  ASSERT_FALSE(rq.ok());
  EXPECT_EQ(HTTP_ERR_CVGW_SEND, rq.error());
  EXPECT_TRUE(peer().requests.empty());
}

TEST_F(ClientTest, RepliesAreProcessedInSendingOrder) {
  ASSERT_EQ(0, http_open());
  for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(send_named(name).ok());
  EXPECT_EQ(0, http_process_updates(nullptr));
  EXPECT_EQ((std::vector<std::string>{"a:a", "b:b", "c:c"}), Probe::seen);
  http_close();
}

TEST_F(ClientTest, ARequestWithoutAnswerGivesNoRequestRecord) {
  ASSERT_EQ(0, http_open());
  Bytes buf(HTTP_FRAME_ROOM + 3, 0);
  buf[HTTP_FRAME_ROOM] = BHTTP_GET;
  // The last argument 0 says that no answer is wanted. The result is still ok, but holds null, so
  // callers must not set callbacks on it.
  auto rq = http_send_request(buf.data() + HTTP_FRAME_ROOM, 3, "", 0);
  ASSERT_TRUE(rq.ok());
  EXPECT_EQ(nullptr, rq.value());
  EXPECT_EQ(1u, peer().requests.size());
  http_close();
}

TEST_F(ClientTest, AConfigurationRequestIsPostedWithItsCallbacks) {
  ASSERT_EQ(0, http_open());
  peer().replies["/vas/services"] = reply("text/xml", "applied");
  uint8_t* body = http_post_alloc(16);
  ASSERT_NE(nullptr, body);
  std::memcpy(body, "list", 4);
  EXPECT_EQ(0, cfgm_post_request("/vas/services", "SRV1", "text/xml", body, 4, Probe::update, Probe::error,
                                 const_cast<char*>("services")));
  // The body may go before the reply arrives; the callbacks need only their data pointer.
  http_post_free(body);
  ASSERT_EQ(1u, peer().requests.size());
  const Bytes& request = peer().requests[0];
  EXPECT_EQ(BHTTP_POST, request[0]);
  EXPECT_EQ("/vas/services", GatewayPeer::address_of(request));
  EXPECT_EQ("list", std::string(request.end() - 4, request.end()));
  EXPECT_EQ(0, cfgm_process_replies());
  EXPECT_EQ(std::vector<std::string>{"services:applied"}, Probe::seen);
  http_close();
}

TEST_F(ClientTest, MoreThan64OutstandingRequestsAreDrainedFirst) {
  ASSERT_EQ(0, http_open());
  // The requests keep pointers into these strings. All 66 are added before the first is sent,
  // because a growing vector would move them.
  static std::vector<std::string> requests;
  requests.clear();
  for (int n = 0; n < 66; ++n) requests.push_back("r" + std::to_string(n));
  for (int n = 0; n < 65; ++n) ASSERT_TRUE(send_named(requests[static_cast<std::size_t>(n)].c_str()).ok());
  EXPECT_TRUE(Probe::seen.empty());
  // The limit is tested before sending: 65 outstanding requests are more than 64, so all 65
  // replies are read first. The send before this one found exactly 64 and went straight out.
  ASSERT_TRUE(send_named(requests[65].c_str()).ok());
  EXPECT_EQ(65u, Probe::seen.size());
  // The 66th went out after the replies were read.
  EXPECT_EQ("S r65", peer().log.back());
  EXPECT_EQ(0, http_process_updates(nullptr));
  EXPECT_EQ(66u, Probe::seen.size());
  http_close();
}

TEST_F(ClientTest, MoreThan49152OutstandingBytesAreDrainedFirst) {
  ASSERT_EQ(0, http_open());
  Bytes big(HTTP_FRAME_ROOM + 49153, 0);
  big[HTTP_FRAME_ROOM] = BHTTP_GET;
  // One byte over the limit by itself, yet it goes out, as nothing is outstanding before it. The
  // following send is the one that has to wait.
  auto first = http_send_request(big.data() + HTTP_FRAME_ROOM, 49153, "big", 1);
  ASSERT_TRUE(first.ok());
  first.value()->rq_update = Probe::update;
  // Returns 0 instead of the code, so that this failed request does not also fail the send that
  // drains it.
  first.value()->rq_error = [](int code, void*) {
    Probe::errors.push_back(code);
    return 0;
  };
  first.value()->data = const_cast<char*>("big");
  ASSERT_TRUE(send_named("next").ok());
  // The big one was answered (404 from the peer) before "next" went out.
  EXPECT_EQ((std::vector<int>{HTTP_ERR_NOT_CACHED}), Probe::errors);
  // The request for "next" is still waiting, so closing fails it too. The list of errors is
  // therefore checked before this line.
  http_close();
}

TEST_F(ClientTest, ADeferredReplyIsProcessedLastFromTheRequestFile) {
  ASSERT_EQ(0, http_open());
  Probe::deferrals["a"] = 1;
  for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(send_named(name).ok());
  EXPECT_EQ(0, http_process_updates(nullptr));
  // The reply for "a" is put off once, kept in the request file, and handed over again after "b"
  // and "c". The file stays until the connection is closed.
  EXPECT_EQ((std::vector<std::string>{"a:a deferred", "b:b", "c:c", "a:a"}), Probe::seen);
  EXPECT_TRUE(std::filesystem::exists(path_of(HTTP_REQUEST_FILE)));
  http_close();
  EXPECT_FALSE(std::filesystem::exists(path_of(HTTP_REQUEST_FILE)));
}

TEST_F(ClientTest, ANegativeCallbackEndsProcessingAndCloseFailsTheRest) {
  ASSERT_EQ(0, http_open());
  Probe::answers["b"] = -5;
  Probe::deferrals["a"] = 1;
  for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(send_named(name).ok());
  // The callback's own -5 is not passed on; the caller sees the general code. The reply for "c" is
  // not looked at any more.
  EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, http_process_updates(nullptr));
  EXPECT_EQ((std::vector<std::string>{"a:a deferred", "b:b"}), Probe::seen);
  EXPECT_TRUE(http_had_error());
  http_close();
  // "c" still awaited and "a" deferred: both fail.
  EXPECT_EQ((std::vector<int>{HTTP_ERR_DATA_FILE_OPEN, HTTP_ERR_DATA_FILE_OPEN}), Probe::errors);
}

TEST_F(ClientTest, ADeferredReplyDeferredAgainFails) {
  ASSERT_EQ(0, http_open());
  // The first deferral puts the reply in the file, the second comes when it is read back from
  // there. A reply can be put off only once.
  Probe::deferrals["a"] = 2;
  ASSERT_TRUE(send_named("a").ok());
  EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, http_process_updates(nullptr));
  http_close();
}

TEST_F(ClientTest, WaitingForAnElementStopsRightAfterIt) {
  ASSERT_EQ(0, http_open());
  cache_elem marker;
  ASSERT_TRUE(send_named("a").ok());
  auto b = send_named("b");
  ASSERT_TRUE(b.ok());
  // The element serves only as a mark to wait for. Processing stops after the request that carries
  // it and returns that callback's answer, here 3, which leaves "c" for the close to fail.
  b.value()->elem = &marker;
  Probe::answers["b"] = 3;
  ASSERT_TRUE(send_named("c").ok());
  EXPECT_EQ(3, http_process_updates(&marker));
  EXPECT_EQ((std::vector<std::string>{"a:a", "b:b"}), Probe::seen);
  http_close();
  EXPECT_EQ((std::vector<int>{HTTP_ERR_DATA_FILE_OPEN}), Probe::errors);
}

TEST_F(ClientTest, ACallbackMayFetchInTheSameConnection) {
  ASSERT_EQ(0, http_open());
  // Static, so that the callback below can use it without a capture; a lambda that captures could
  // not be stored as a plain function pointer.
  static cache_elem inner_marker;
  auto a = send_named("a");
  ASSERT_TRUE(a.ok());
  // As a page's style sheet is fetched while the page compiles.
  a.value()->rq_update = [](uint8_t*, uint32_t, void*) {
    Probe::seen.push_back("a");
    auto inner = send_named("inner");
    if (!inner.ok()) return inner.error();
    inner.value()->elem = &inner_marker;
    return http_process_updates(&inner_marker);
  };
  ASSERT_TRUE(send_named("b").ok());
  EXPECT_EQ(0, http_process_updates(nullptr));
  // While "a" waits for the inner page, the reply for "b" comes first in sending order and is
  // handled inside that wait. The outer call then finds nothing left, and the close has no request
  // to fail.
  EXPECT_EQ((std::vector<std::string>{"a", "b:b", "inner:inner"}), Probe::seen);
  http_close();
  EXPECT_TRUE(Probe::errors.empty());
}

TEST_F(ClientTest, ALostConnectionGivesAReceiveError) {
  ASSERT_EQ(0, http_open());
  ASSERT_TRUE(send_named("a").ok());
  peer().incoming.resize(5);  // the reply breaks off
  EXPECT_EQ(HTTP_ERR_RECEIVE, http_process_updates(nullptr));
  http_close();
  // The request whose reply broke off still counts as waiting, so its error callback runs on close
  // and not when the receive fails.
  EXPECT_EQ((std::vector<int>{HTTP_ERR_DATA_FILE_OPEN}), Probe::errors);
}

}  // namespace
