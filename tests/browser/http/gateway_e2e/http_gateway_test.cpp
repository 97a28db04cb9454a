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

#include "platforms/terminal/network/gcl_connection.h"
#include "tests/browser/http/http_fixture.h"
#include "tests/network/media/fake_vars.h"
#include "tests/platforms/terminal/tls_fixture.h"

namespace {

// The gateway process serving the encoded pages, stopped by its pid.
class PageGateway {
 public:
  PageGateway() {
    char dir[] = "/tmp/http_gateway_XXXXXX";
    if (::mkdtemp(dir) == nullptr) return;
    dir_ = dir;
    const auto& pki = test_pki_get();
    std::ofstream(dir_ + "/cert.pem") << pki.good.cert_pem;
    std::ofstream(dir_ + "/key.pem") << pki.good.key_pem;
    std::vector<std::string> args = {ZUK_TEST_GATEWAY, "--port-file", dir_ + "/port", "--itid", "T1", "--id", "42",
                                     "--password", "pw", "--log", dir_ + "/log", "--pages", ZUK_GATEWAY_PAGES,
                                     "--compress", "--tls", dir_ + "/cert.pem", dir_ + "/key.pem"};
    pid_ = ::fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      std::_Exit(127);
    }
    for (int i = 0; i < 200 && port_ == 0; ++i) {
      std::ifstream f(dir_ + "/port");
      if (!(f >> port_)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~PageGateway() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    for (const char* f : {"/cert.pem", "/key.pem", "/port", "/log"}) std::remove((dir_ + f).c_str());
    ::rmdir(dir_.c_str());
  }
  PageGateway(const PageGateway&) = delete;
  PageGateway& operator=(const PageGateway&) = delete;
  std::uint16_t port() const { return port_; }
  std::string log() const {
    std::ifstream f(dir_ + "/log");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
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

}  // namespace
