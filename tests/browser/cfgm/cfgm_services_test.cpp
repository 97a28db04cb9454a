// The services reply: the gateway's orders handed to the service manager.
#include <gtest/gtest.h>

#include "tests/browser/cfgm/cfgm_docs.h"
#include "tests/browser/cfgm/cfgm_fixture.h"

namespace {

using cfgm_test::doc;

// Feeds stored services documents to the parser under g_service_autoconfig and reads back what
// reached the service manager, the system scope's variables and the trace. The helper takes its
// document by value, so a reader that rewrites strings in place leaves the test's own bytes alone.
// Refusals are told apart by return code and, for orders, by the last tag or attribute traced.
class ServicesReply : public CfgmTest {
 protected:
  static int parse(Bytes d) { return parse_response(d.data(), static_cast<uint32_t>(d.size()), g_service_autoconfig); }
};

TEST_F(ServicesReply, ASubscriptionRegistersTheServiceWithItsIdAndAddress) {
  ASSERT_EQ(0, parse(doc("services_subscribe")));
  auto cafe = ServiceNameGetInfo("Cafe");
  ASSERT_TRUE(cafe.ok());
  // 131073 is 0x00020001: the id 2 in the upper 16 bits and the version 1 in the lower, the same
  // pair the two variables below hold.
  EXPECT_EQ(131073u, (*cafe)->subscription_id);
  EXPECT_EQ("/cafe/start.tml", (*cafe)->uri);
  EXPECT_EQ(2, read_int(system_scope, "cfgm.service_id"));
  EXPECT_EQ(1, read_int(system_scope, "cfgm.service_ver"));
}

TEST_F(ServicesReply, OrdersKeepTheirWindows) {
  ASSERT_EQ(0, parse(doc("services_window")));
  auto cafe = ServiceNameGetInfo("Cafe");
  ASSERT_TRUE(cafe.ok());
  EXPECT_EQ(1, (*cafe)->ops[SRV_OP_SUSPEND].active);
  EXPECT_EQ(0u, (*cafe)->ops[SRV_OP_SUSPEND].when.start);
  EXPECT_EQ(300u, (*cafe)->ops[SRV_OP_SUSPEND].when.end);
}

TEST_F(ServicesReply, RefusedOrders) {
  const struct Case {
    const char* name;
    int code;
    const char* last_attribute;
  } cases[] = {
      {"services_empty_name", -32310, "Attr: cfgm_attribute_service"},
      {"services_no_name", -32310, "Attr: cfgm_attribute_service"},
      {"services_bad_window", -32309, "Last tag: <cfgm_element_subscribe..."},
      {"services_unknown_order", -32314, "Last tag: <cfgm_element_update..."},
      {"services_unknown_service", -34401, "Last tag: <cfgm_element_suspend..."},
  };
  for (const Case& c : cases) {
    // The first two cases expect the same attribute line, so a trace left by one would let the
    // next pass wrongly.
    traced.clear();
    EXPECT_EQ(c.code, parse(doc(c.name))) << c.name;
    EXPECT_TRUE(traced_with(c.last_attribute)) << c.name;
  }
  EXPECT_FALSE(ServiceNameGetInfo("Cafe").ok());
}

TEST_F(ServicesReply, TheTwoEndsCloseTheDocument) {
  Bytes cut = doc("services_subscribe");
  cut.pop_back();
  EXPECT_EQ(-32304, parse(cut));
  Bytes longer = doc("services_subscribe");
  longer.push_back(0x01);
  EXPECT_EQ(-32327, parse(longer));
  Bytes other = doc("services_subscribe");
  // The length is right here and the closing byte is not, which has a code of its own.
  other.back() = 0x32;
  EXPECT_EQ(-32305, parse(other));
}

}  // namespace
