// The gateway's orders, removal and purge, saving.
#include "tests/browser/services/manager/sm_fixture.h"

namespace {

using ServiceOrders = ServiceManagerTest;

// Each order goes to a service name of its own, built from the order's number, so no case sees a
// service that an earlier one registered. SUBSCRIBE, REACTIVATE and ENABLE create the service. The
// other four answer SRV_ERR_NOT_FOUND and must leave nothing in the list.
TEST_F(ServiceOrders, OnlySomeOrdersRegisterAnUnknownService) {
  struct Case {
    serv_op_type op;
    int rc;
  };
  const Case cases[] = {
      {SRV_OP_SUBSCRIBE, 0},           {SRV_OP_SUSPEND, SRV_ERR_NOT_FOUND}, {SRV_OP_UNSUBSCRIBE, SRV_ERR_NOT_FOUND},
      {SRV_OP_REACTIVATE, 0},          {SRV_OP_ENABLE, 0},                  {SRV_OP_DISABLE, SRV_ERR_NOT_FOUND},
      {SRV_OP_RETIRE, SRV_ERR_NOT_FOUND},
  };
  for (const Case& c : cases) {
    const std::string name = "svc" + std::to_string(c.op);
    EXPECT_EQ(c.rc, ServiceProcessCommand(name.c_str(), c.op, 42, 0, 0)) << c.op;
    auto s = ServiceNameGetInfo(name.c_str());
    EXPECT_EQ(c.rc == 0, s.ok()) << c.op;
    if (!s) continue;
    EXPECT_EQ(42u, (*s)->subscription_id);
    // Each registering order creates the scope.
    EXPECT_TRUE(VarlibGetScope((*s)->id.c_str()).ok()) << c.op;
  }
  // Three registered services plus SYSTEM. A refused order that still left an entry behind would
  // raise this count.
  EXPECT_EQ(4u, ServiceGetNb(0));
}

// The window of a REACTIVATE order is stored in the SUBSCRIBE entry, and the REACTIVATE entry
// itself stays empty. With the clock at 1000, the window 500 to 5000 is open, so the state check
// at the end answers 0.
TEST_F(ServiceOrders, ReactivateTakesOverTheSubscribeEntry) {
  service_info* s = add_service("shop");
  // Set by hand so that the later SRV_SU_SUBSCRIBED can only come from the order.
  s->subscription = SRV_SU_UNSUBSCRIBED;
  s->ops[SRV_OP_SUSPEND] = {1, {1, 2}};
  ASSERT_EQ(0, ServiceProcessCommand("shop", SRV_OP_REACTIVATE, 9, 500, 5000));
  EXPECT_EQ(1, s->ops[SRV_OP_SUBSCRIBE].active);
  EXPECT_EQ(500u, s->ops[SRV_OP_SUBSCRIBE].when.start);
  EXPECT_EQ(5000u, s->ops[SRV_OP_SUBSCRIBE].when.end);
  for (serv_op_type op : {SRV_OP_SUSPEND, SRV_OP_UNSUBSCRIBE, SRV_OP_REACTIVATE}) {
    EXPECT_EQ(0, s->ops[op].active) << op;
    EXPECT_EQ(0u, s->ops[op].when.start) << op;
    EXPECT_EQ(0u, s->ops[op].when.end) << op;
  }
  EXPECT_EQ(SRV_SU_SUBSCRIBED, s->subscription);
  EXPECT_EQ(9u, s->subscription_id);
  // The activation group is left alone.
  EXPECT_EQ(1, s->ops[SRV_OP_ENABLE].active);
  EXPECT_EQ(0, ServiceCheckState(s));
}

// The reload drops the list in memory, so the window 10 to 20 and the cleared ENABLE entry have to
// come back from the saved bytes.
TEST_F(ServiceOrders, OrdersAreSaved) {
  add_service("shop");
  ASSERT_EQ(0, ServiceProcessCommand("shop", SRV_OP_DISABLE, 0, 10, 20));
  ASSERT_EQ(0, ServiceManagerCommit(1));
  ASSERT_EQ(0, reload());
  service_info* s = *ServiceNameGetInfo("shop");
  EXPECT_EQ(1, s->ops[SRV_OP_DISABLE].active);
  EXPECT_EQ(10u, s->ops[SRV_OP_DISABLE].when.start);
  EXPECT_EQ(20u, s->ops[SRV_OP_DISABLE].when.end);
  EXPECT_EQ(0, s->ops[SRV_OP_ENABLE].active);
}

// The same order has two outcomes. While the service is active, its record stays at the same
// address and only its subscription entries change. Once SYSTEM is active, the record and its
// scope are removed, so s must not be used after the second order.
TEST_F(ServiceOrders, UnsubscribeOfTheActiveServiceKeepsIt) {
  service_info* s = add_service("shop");
  ServiceSet("shop");
  s->ops[SRV_OP_SUSPEND] = {1, {5000, 6000}};
  ASSERT_STREQ("0001", ServiceGetCurrent());
  ASSERT_EQ(0, ServiceProcessCommand("shop", SRV_OP_UNSUBSCRIBE, 0, 0, 0));
  EXPECT_EQ(s, *ServiceNameGetInfo("shop"));
  EXPECT_EQ(1, s->ops[SRV_OP_UNSUBSCRIBE].active);
  for (serv_op_type op : {SRV_OP_SUBSCRIBE, SRV_OP_SUSPEND, SRV_OP_REACTIVATE}) EXPECT_EQ(0, s->ops[op].active) << op;
  EXPECT_EQ(1, s->ops[SRV_OP_ENABLE].active);

  ServiceSet("SYSTEM");
  ASSERT_EQ(0, ServiceProcessCommand("shop", SRV_OP_UNSUBSCRIBE, 0, 0, 0));
  EXPECT_FALSE(ServiceNameGetInfo("shop").ok());
  EXPECT_FALSE(VarlibGetScope("0001").ok());
}

// A purge asked for while "a" is active removes nothing: SYSTEM, "a" and "b" remain. From SYSTEM
// it removes both services and the scope of "a", and marks SYSTEM as due for synchronisation.
TEST_F(ServiceOrders, PurgeOnlyWhileTheSystemIsActive) {
  add_service("a");
  add_service("b");
  ServiceSet("a");
  ServiceManagerPurge();
  EXPECT_EQ(3u, ServiceGetNb(0));
  ServiceSet("SYSTEM");
  ServiceManagerPurge();
  EXPECT_EQ(1u, ServiceGetNb(0));
  EXPECT_EQ(0u, ServiceGetNb(1));
  EXPECT_EQ(SRV_ATTR_SYNC_DUE, ServiceInfo(nullptr)->attr & SRV_ATTR_SYNC_DUE);
  EXPECT_FALSE(VarlibGetScope("0001").ok());
}

// The answer of the scope opener decides the error: 1 becomes SRV_ERR_IFC_DESERIALIZE, a negative
// one SRV_ERR_RUNTIME. Either way the saved bytes stay as they were. With the default opener back,
// the commit goes through and writes what the list in memory had gained.
TEST_F(ServiceOrders, PositiveScopeAnswerRefusesTheSave) {
  add_service("a");
  const std::vector<uint8_t> before = cfg_bytes();
  ASSERT_FALSE(before.empty());
  sm_set_scope_opener([](const char*) { return 1; });
  EXPECT_EQ(SRV_ERR_IFC_DESERIALIZE, ServiceProcessCommand("b", SRV_OP_SUBSCRIBE, 0, 0, 0));
  EXPECT_EQ(before, cfg_bytes());
  sm_set_scope_opener([](const char*) { return -33104; });
  EXPECT_EQ(SRV_ERR_RUNTIME, ServiceManagerCommit(0));
  EXPECT_EQ(before, cfg_bytes());
  sm_set_scope_opener(nullptr);
  EXPECT_EQ(0, ServiceManagerCommit(0));
  EXPECT_NE(before, cfg_bytes());
}

// Closing the manager empties the list. A commit then answers 0 but must not replace the saved
// services with an empty value.
TEST_F(ServiceOrders, EmptyListWritesNothing) {
  const std::vector<uint8_t> before = cfg_bytes();
  ServiceManagerClose();
  EXPECT_EQ(0, ServiceManagerCommit(0));
  EXPECT_EQ(before, cfg_bytes());
}

}  // namespace
