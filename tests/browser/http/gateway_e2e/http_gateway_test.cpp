// A page fetched end to end: the request pipeline, the framing and TLS over
// the real connection to the test gateway, which answers in binary HTTP with
// pages encoded by tmlc, compressed; the page is compiled into the cache,
// revalidated with its entity tag, and a post reaches the gateway.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "browser/http/http_post.h"
#include "platforms/terminal/network/gcl_connection.h"
#include "tests/browser/http/http_fixture.h"
#include "utils/common/byte_order.h"
#include "tests/network/media/fake_vars.h"
#include "tests/network/media/gateway/gateway_process.h"
#include "tests/platforms/terminal/tls_fixture.h"

namespace {

// The gateway process serving the encoded pages, compressed, over TLS.
class PageGateway : public GatewayProcess {
 public:
  PageGateway() : GatewayProcess(ZUK_TEST_GATEWAY, {"--pages", ZUK_GATEWAY_PAGES, "--compress"}, true) {}
};

class GatewayRoadTest : public HttpTest {
 protected:
  void SetUp() override {
    HttpTest::SetUp();
    media_test::set_socket_defaults();
    for (const auto& [name, value] : media_test::vars()) vars[name] = value;
    vars["cvgw.certificate"] = test_pki_get().ca.cert_pem;
    vars["cvbr.submit_mode"] = "online";
    vars["ip.retries"] = "1";
    // No terminal certificate: the gateway asks for none.
    vars["terminal.certificate"] = "";
    vars["terminal.privkey"] = "";
    http_set_cache_sender(nullptr);
    service_set_current_id("SYST");
    // The compiler reads the built-in style sheet from the cache.
    stored("emb://embedded.css", "SYST", "screen { color: black }\n");
    key_wait_start(20);
  }
  void TearDown() override {
    key_wait_stop();
    HttpTest::TearDown();
  }
};

TEST_F(GatewayRoadTest, APageIsFetchedCompiledRevalidatedAndAPostDelivered) {
  PageGateway gw;
  ASSERT_NE(0, gw.port());
  vars["cvgw.port"] = std::to_string(gw.port());

  ASSERT_EQ(0, http_retrieve("/vas/e2e/start.tml"));
  const cache_elem* page = cache_find_by_uri("/vas/e2e/start.tml", "SYST");
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(CONTENT_TYPE_TML, page->content_type);
  ASSERT_NE(0, page->etag[0]);
  const std::string etag = page->etag;
  uint8_t* data = nullptr;
  const int screen = http_uri2data("/vas/e2e/start.tml#menu", &data);
  EXPECT_GT(screen, 0);
  std::free(data);
  // Its style sheet came in the same connection.
  cache_elem* sheet = cache_find_by_uri("/vas/e2e/style.css", "SYST");
  ASSERT_NE(nullptr, sheet);
  EXPECT_EQ(CONTENT_TYPE_CSS, sheet->content_type);
  EXPECT_EQ(std::string::npos, gw.log().find("\x99" + etag));

  // Stale: asked again with its tag, kept on 304.
  cache_find_by_uri("/vas/e2e/start.tml", "SYST")->expires = 0;
  ASSERT_EQ(0, http_retrieve("/vas/e2e/start.tml"));
  EXPECT_NE(std::string::npos, gw.log().find("\x99" + etag));
  data = nullptr;
  EXPECT_EQ(screen, http_uri2data("/vas/e2e/start.tml#menu", &data));
  std::free(data);

  static int answered = -1;
  http_request rq;
  rq.rq_update = [](uint8_t*, uint32_t len, void*) {
    answered = static_cast<int>(len);
    return 0;
  };
  rq.type = request_post;
  char uri[URL_MAX_LENGTH + 1] = "/vas/txn";
  ASSERT_EQ(0, http_txn_post("<txn/>", 6, &rq, uri, 1));
  EXPECT_EQ(0, answered);
  EXPECT_EQ(0, uri[0]);
  EXPECT_NE(std::string::npos, gw.log().find("post /vas/txn 6 <txn/>"));
}

TEST_F(GatewayRoadTest, PostsStoredOfflineAreReplayedInOrderBeforeTheNextPage) {
  PageGateway gw;
  ASSERT_NE(0, gw.port());
  vars["cvgw.port"] = std::to_string(gw.port());
  ASSERT_EQ(0, declare_string(system_scope, "cvbr.submit_mode", "offline"));
  ASSERT_EQ(0, declare_int(system_scope, "cvbr.econn", 0));
  ASSERT_EQ(0, declare_int(system_scope, "cvbr.offline.storage", 16));
  ASSERT_EQ(0, declare_string(system_scope, "cvbr.current_uri", "/vas/e2e/start.tml"));

  for (const std::string body : {"first=1", "second=22"}) {
    uint8_t* buf = http_post_alloc(static_cast<int>(body.size()));
    ASSERT_NE(nullptr, buf);
    std::memcpy(buf, body.data(), body.size());
    char uri[URL_MAX_LENGTH + 1] = "/vas/e2e/post";
    EXPECT_EQ(1, http_post(1, "SYST", uri, buf, static_cast<int>(body.size()), 1, "text/tml", 1, "e2e"));
    http_post_free(buf);
  }
  std::ifstream in(path_of("posts"), std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(std::string::npos, gw.log().find("post /vas/e2e/post"));

  ASSERT_EQ(0, http_retrieve("/vas/e2e/start.tml"));
  const std::string log = gw.log();
  // Each stored request went out as it was stored, in order, before the page.
  const uint32_t first_size = zuk::le::read32({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, 4);
  const std::string first = file.substr(600, first_size - 600);
  const std::string second = file.substr(first_size + 600);
  const auto at_first = log.find("frame " + std::to_string(first.size()) + " " + first + "\n");
  const auto at_second = log.find("frame " + std::to_string(second.size()) + " " + second + "\n");
  const auto at_page = log.find("/vas/e2e/start.tml");
  ASSERT_NE(std::string::npos, at_first);
  ASSERT_NE(std::string::npos, at_second);
  ASSERT_NE(std::string::npos, at_page);
  EXPECT_LT(at_first, at_second);
  EXPECT_LT(at_second, at_page);
  const auto logged_first = log.find("post /vas/e2e/post 7 first=1\n");
  ASSERT_NE(std::string::npos, logged_first);
  EXPECT_LT(logged_first, log.find("post /vas/e2e/post 9 second=22\n"));
  EXPECT_EQ(0, offline_storage_size);
  EXPECT_FALSE(std::filesystem::exists(path_of("posts")));
}

}  // namespace
