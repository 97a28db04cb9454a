/*
 * Runs ApplicationMain from start to end with scripted pages and key presses, and judges it by the
 * pages opened and the reply file. An input file holding a request makes it an inbound call to the
 * service "shop"; without one the start page runs. A test first writes the service and the
 * request, then the pages and keys, and calls run_application last. A reply is expected when the
 * called page returns, and none after a plain start or an error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "browser/services/manager/service_manager.h"
#include "browser/services/manager/sm_internal.h"
#include "tests/browser/cvbr/engine/engine_fixture.h"
#include "utils/cvmsg/iomsg311.h"

class ApplicationTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    power_on();
  }

  // The application entry powers the browser on itself.
  void run_application() {
    // SetUp has already powered the browser on, so it is shut down first and the entry starts from
    // nothing.
    CvbrTerminate();
    book.install();
    ApplicationMain();
  }

  // The service "shop" with the interface "ping", whose page is embedded.
  static void add_shop() {
    ASSERT_EQ(ServiceProcessCommand("shop", SRV_OP_SUBSCRIBE, 7, 0, 0), 0);
    ASSERT_EQ(ServiceProcessCommand("shop", SRV_OP_ENABLE, 7, 0, 0), 0);
    auto shop = ServiceNameGetInfo("shop");
    ASSERT_TRUE(shop);
    ASSERT_EQ(sm_add_interface(**shop, "ping", text_ref("emb://embedded.tml#ping")), 0);
    ASSERT_EQ(sm_save_interfaces(**shop), 0);
    auto scope = VarlibGetScope((*shop)->id.c_str());
    ASSERT_TRUE(scope);
    // The interface is saved into the service's variables, so that scope is committed as well as
    // the service manager.
    ASSERT_GE(VarlibCommit(*scope), 0);
    ASSERT_EQ(ServiceManagerCommit(1), 0);
  }

  // A request to "shop:///x.tml#ping".
  static std::string request() {
    std::string tgt = "shop:///x.tml#ping";
    std::string src = "TESTER";
    std::string pw = "pw";
    iomsg_header hdr{};
    // The header refers to these strings by pointer and length, so they must live until the
    // message is written.
    hdr.tgt = {tgt.data(), static_cast<int32_t>(tgt.size())};
    hdr.src = {src.data(), static_cast<int32_t>(src.size())};
    hdr.psswd_hash = {pw.data(), static_cast<int32_t>(pw.size())};
    hdr.rnd = 0x1234;
    char buf[512];
    const int n = iomsg_create_inp_header(&hdr, buf, sizeof buf);
    // A fatal assertion needs a void function; this one records the failure and goes on to return
    // an empty request.
    EXPECT_GT(n, 0);
    return std::string(buf, static_cast<std::size_t>(n > 0 ? n : 0));
  }

  ScreenBook book;
};

TEST_F(ApplicationTest, WithoutInputTheStartPageRunsAndNoReplyIsWritten) {
  book.pages = {{"emb://embedded.tml",
                 [](rnm_cx* r) { r->nextsc.variants.push_back(key_variant(kEnterKey, "exit")); }}};
  press({kRawEnter});
  run_application();
  EXPECT_EQ(book.opened, (std::vector<std::string>{"emb://embedded.tml"}));
  // One key was consumed: Enter leads to "exit", which ends the run.
  EXPECT_EQ(next_key_, 1u);
  EXPECT_FALSE(std::filesystem::exists(host("iomsg_out.bin")));
}

TEST_F(ApplicationTest, InboundCallRepliesWithExactlyItsBytes) {
  add_shop();
  write_host(host("iomsg_inp.bin"), request());
  book.pages = {{"emb://embedded.tml#ping",
                 [](rnm_cx* r) { r->nextsc.variants.push_back(key_variant(kEnterKey, "return")); }}};
  press({kRawEnter});
  run_application();
  EXPECT_EQ(book.opened, (std::vector<std::string>{"emb://embedded.tml#ping"}));
  ASSERT_TRUE(std::filesystem::exists(host("iomsg_out.bin")));
  char header[256] = {};
  const int size = iomsg_create_out_header(header, sizeof header);
  ASSERT_GT(size, 0);
  // The interface has no return values, so the reply is the bare header, and the file must hold no
  // byte beyond it.
  EXPECT_EQ(read_host(host("iomsg_out.bin")), std::string(header, static_cast<std::size_t>(size)));
}

TEST_F(ApplicationTest, RunEndingInAnErrorWritesNoReply) {
  add_shop();
  write_host(host("iomsg_inp.bin"), request());
  book.pages = {};  // nothing opens
  run_application();
  EXPECT_FALSE(std::filesystem::exists(host("iomsg_out.bin")));
}
