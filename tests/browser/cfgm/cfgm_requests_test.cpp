// The requests: byte-exact bodies, their addresses and their order.
#include <gtest/gtest.h>

#include "browser/cfgm/cfgm_requests.h"
#include "browser/cfgm/cfgm_services_doc.h"
#include "tests/browser/cfgm/cfgm_fixture.h"

namespace {

// Checks what the manager asks the server for, byte by byte. cfgm_send_requests builds the bodies
// and queues them, and the fixture records each in posts with its address, service and object, so
// their order can be compared too. A service asks for its four objects, while the system asks for
// the service list and then for the terminal's configuration. The id last applied travels in each
// configuration request, and the first failure ends the sequence.
class Requests : public CfgmTest {};

TEST_F(Requests, AServiceAsksForItsFourObjectsWithTheIdsLastApplied) {
  const std::string id = activate("Shop");
  ASSERT_EQ(0, cfgm_service_set_cfg_id(id.c_str(), cfgm_cfg::mag, 0x00020003));
  ASSERT_EQ(0, cfgm_send_requests(id.c_str(), 0));
  ASSERT_EQ(4u, posts.size());
  // The packed id is sent as decimal text: 0x00020003 is 2 * 65536 + 3 = 131075. Objects without
  // an id yet send 0.
  EXPECT_EQ(bytes("03 01 04 00 F4 3B 03 'Shop' 00 01 9A 20 03 'mag-card-configuration' 00 17 03 '131075' 00 01 01"),
            posts[0].body);
  const char* names[] = {"mag-card-configuration", "iccemv-configuration", "hotcardlist-configuration",
                         "varlib-configuration"};
  const autoconfig_object* objects[] = {&g_mag_autoconfig, &g_icc_autoconfig, &g_hcl_autoconfig,
                                        &g_varlib_autoconfig};
  for (std::size_t i = 0; i < posts.size(); ++i) {
    EXPECT_EQ("/vas/services-cfgm", posts[i].uri) << i;
    EXPECT_EQ(id, posts[i].service) << i;
    EXPECT_EQ("text/xml", posts[i].content_type) << i;
    EXPECT_EQ(objects[i], posts[i].object) << i;
    if (i > 0) {
      EXPECT_EQ(bytes("03 01 04 00 F4 3B 03 'Shop' 00 01 9A 20 03 '" + std::string(names[i]) + "' 00 17 03 '0' 00 01 01"),
                posts[i].body)
          << i;
    }
  }
  // A service's requests are only queued; their replies are not waited for here.
  EXPECT_EQ(0, replies_processed);
}

TEST_F(Requests, TheSystemAsksForTheServiceListAtOnceThenForTheTerminal) {
  ASSERT_EQ(0, cfgm_service_set_cfg_id("SYST", cfgm_cfg::varlib, 0x00010002));
  // A null id and "SYST" both mean the system and must give the same two requests.
  for (const char* system : {static_cast<const char*>(nullptr), "SYST"}) {
    posts.clear();
    replies_processed = 0;
    ASSERT_EQ(0, cfgm_send_requests(system, 0));
    ASSERT_EQ(2u, posts.size());
    EXPECT_EQ("/vas/services", posts[0].uri);
    EXPECT_EQ(bytes("03 01 04 00 71 32 01"), posts[0].body);  // no service but the system
    EXPECT_EQ(&g_service_autoconfig, posts[0].object);
    // The service list is processed before the terminal's request is made, hence exactly one round
    // of replies.
    EXPECT_EQ(1, replies_processed);
    EXPECT_EQ("/configuration-service/cfgm", posts[1].uri);
    // The terminal's request carries the system's variable-library id: 0x00010002 is 65538.
    EXPECT_EQ(bytes("03 01 04 00 9A 20 03 'varlib-configuration' 00 17 03 '65538' 00 01 01"), posts[1].body);
    EXPECT_EQ(&g_terminal_autoconfig, posts[1].object);
  }
  posts.clear();
  // With 1 as the second argument the system asks for nothing; a service still sends its requests,
  // as the queue-failure test shows.
  ASSERT_EQ(0, cfgm_send_requests("SYST", 1));
  EXPECT_TRUE(posts.empty());
}

TEST_F(Requests, TheServiceListTellsEachServiceWithItsSubscription) {
  ASSERT_NE(nullptr, add_service("Shop"));
  ASSERT_EQ(0, cfgm_send_requests(nullptr, 0));
  EXPECT_EQ(bytes("03 01 04 00 71 72 F3 20 03 'Shop' 00 3E 9C 01 BB 3E 99 17 03 '7' 00 01 01 01 01"),
            posts.at(0).body);

  // A suspension inside its window, told with the window's dates.
  now = 150;
  ASSERT_EQ(0, ServiceProcessCommand("Shop", SRV_OP_SUSPEND, 7, 100, 0x01020304));
  uint8_t out[64];
  const int n = service_cfgm_request(out, out + sizeof out);
  // The dates are four bytes, low byte first: 100 is 64 00 00 00 and 0x01020304 is 04 03 02 01.
  EXPECT_EQ(bytes("72 F3 20 03 'Shop' 00 3E 9C 01 BB 3E 9B 17 03 '7' 00 3C 64 00 00 00 3D 04 03 02 01 01 01 01"),
            Bytes(out, out + std::max(n, 0)));

  // A service only registered has no state to tell.
  ASSERT_EQ(0, ServiceProcessCommand("Cafe", SRV_OP_SUBSCRIBE, 8, 0, 0));
  EXPECT_EQ(SRV_ERR_RUNTIME, service_cfgm_request(out, out + sizeof out));
  // One such service is enough to fail the entire list, although Shop could be told.
  EXPECT_EQ(SRV_ERR_RUNTIME, cfgm_send_requests(nullptr, 0));
}

TEST_F(Requests, ABodyThatDoesNotFitIsRefusedAndNothingIsQueued) {
  // Fifty names of 28 + 4 = 32 characters need 1600 bytes before any framing, more than a request
  // may hold.
  for (int i = 1000; i < 1050; ++i) ASSERT_NE(nullptr, add_service((std::string(28, 'S') + std::to_string(i)).c_str()));
  EXPECT_EQ(-32306, cfgm_send_requests(nullptr, 0));
  EXPECT_TRUE(posts.empty());
  // Too small for the object's name alone, so the end pointer has to be respected while writing.
  uint8_t out[8];
  uint8_t* pos = out;
  EXPECT_EQ(-32306, cfgm_request_simple(&g_mag_autoconfig, &pos, out + sizeof out));
}

TEST_F(Requests, AServiceTheManagerDoesNotKnowHasNothingToAsk) {
  // Not an error: the answer is 0 and the queue stays untouched.
  EXPECT_EQ(0, cfgm_send_requests("0FFF", 1));
  EXPECT_TRUE(posts.empty());
}

TEST_F(Requests, AQueueFailureStopsTheRequests) {
  const std::string id = activate("Shop");
  post_answer = -32403;
  EXPECT_EQ(-32403, cfgm_send_requests(id.c_str(), 1));
  // The first of four requests was handed over and refused; the other three are not tried.
  EXPECT_EQ(1u, posts.size());
}

TEST_F(Requests, WithoutPostBuffersNothingIsAsked) {
  // Leaves the post buffers without an allocator, so a request fails before it has a body to
  // queue.
  post_buffer_alloc.install(nullptr);
  const std::string id = activate("Shop");
  EXPECT_EQ(-32107, cfgm_send_requests(id.c_str(), 1));
  EXPECT_EQ(-32107, cfgm_send_requests(nullptr, 0));
  EXPECT_TRUE(posts.empty());
}

}  // namespace
