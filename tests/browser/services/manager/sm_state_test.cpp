// Time windows, the state check, switching on links.
#include "browser/services/service_updates_query.h"
#include "tests/browser/services/manager/sm_fixture.h"

namespace {

using ServiceState = ServiceManagerTest;

// The clock starts at 1000, before the window 2000 to 3000, so the order changes nothing yet. At
// 2500 the state check itself switches the service to disabled, and at 3001 back to enabled,
// although the ENABLE entry is no longer active.
TEST_F(ServiceState, FutureDisableWindowDisablesLater) {
  service_info* s = add_service("shop");
  ASSERT_EQ(0, ServiceProcessCommand("shop", SRV_OP_DISABLE, 0, 2000, 3000));
  EXPECT_EQ(SRV_ST_ENABLED, s->state);
  EXPECT_EQ(0, s->ops[SRV_OP_ENABLE].active);  // the activation group's other entries are cleared
  EXPECT_EQ(0, ServiceCheckState(s));
  now = 2500;
  EXPECT_EQ(SRV_ERR_NOT_RUNNABLE, ServiceCheckState(s));
  EXPECT_EQ(SRV_ST_DISABLED, s->state);
  now = 3001;
  EXPECT_EQ(0, ServiceCheckState(s));
  EXPECT_EQ(SRV_ST_ENABLED, s->state);
}

// A start of 0 leaves the window open towards the past. At 1000 the suspension up to 1500 applies
// at once. At 2000 it is over and the subscription reads as subscribed again, but that alone does
// not make the service runnable: an active SUBSCRIBE entry with an open window is needed too.
TEST_F(ServiceState, SuspendWindowAndSubscribeWindow) {
  service_info* s = add_service("shop");
  ASSERT_EQ(0, ServiceProcessCommand("shop", SRV_OP_SUSPEND, 0, 0, 1500));
  EXPECT_EQ(SRV_SU_SUSPENDED, s->subscription);
  EXPECT_EQ(0, s->ops[SRV_OP_SUBSCRIBE].active);
  // The SUBSCRIBE entry was cleared by the order: the service cannot run.
  now = 2000;
  EXPECT_EQ(SRV_ERR_NOT_RUNNABLE, ServiceCheckState(s));
  EXPECT_EQ(SRV_SU_SUBSCRIBED, s->subscription);
  // Open up to 2500: runnable at 2000, no longer at 2501.
  ASSERT_EQ(0, ServiceProcessCommand("shop", SRV_OP_SUBSCRIBE, 0, 0, 2500));
  EXPECT_EQ(0, ServiceCheckState(s));
  now = 2501;
  EXPECT_EQ(SRV_ERR_NOT_RUNNABLE, ServiceCheckState(s));
}

// If the clock cannot be read, even windows without bounds count as closed, so SYSTEM fails along
// with the others.
TEST_F(ServiceState, UnreadableDateFailsEveryService) {
  service_info* s = add_service("shop");
  clock_answer = 1;
  EXPECT_EQ(SRV_ERR_NOT_RUNNABLE, ServiceCheckState(s));
  EXPECT_EQ(SRV_ERR_NOT_RUNNABLE, ServiceCheckState(*ServiceNameGetInfo("SYSTEM")));
  // A date that cannot be converted counts as now.
  clock_answer = SRV_ERR_RUNTIME;
  EXPECT_EQ(0, ServiceCheckState(s));
}

TEST_F(ServiceState, RealClockKeepsOpenWindowsRunnable) {
  // Replaces the fixture's clock with the manager's own, which reads the variable declared further
  // down.
  sm_set_now_reader(nullptr);
  service_info* s = add_service("shop");
  // Undeclared, the clock cannot be read: nothing is now.
  EXPECT_EQ(SRV_ERR_NOT_RUNNABLE, ServiceCheckState(s));
  ASSERT_EQ(0, VarlibAddToScope(system_scope, "terminal.datetime", TML_VAR_DATE, nullptr, TML_VAR_DATE, 24,
                                VAR_CLASS_VOLATILE, nullptr));
  EXPECT_EQ(0, ServiceCheckState(s));
  // A window from 1 to 2 is long past for a real date, so the service is refused.
  ASSERT_EQ(0, ServiceProcessCommand("shop", SRV_OP_SUBSCRIBE, 0, 1, 2));
  EXPECT_EQ(SRV_ERR_NOT_RUNNABLE, ServiceCheckState(s));
}

// The answer is 0 when the service stays the same, 2 when it changes to one that was not visited
// before, and 1 when it changes to a visited one. Staying in SYSTEM does not count as a visit, so
// the first return to it still answers 2.
TEST_F(ServiceState, NextGivesFirstRunThenChange) {
  add_service("shop");
  EXPECT_EQ(0, ServiceNext("SYSTEM", nullptr));
  EXPECT_EQ(0, ServiceNext("SYSTEM", const_cast<char*>("emb://idle.tml")));
  EXPECT_EQ(2, ServiceNext("shop", const_cast<char*>("shop:///index.tml")));
  EXPECT_STREQ("0001", ServiceGetCurrent());
  EXPECT_EQ(0, ServiceIsSystem());
  EXPECT_EQ(0, ServiceNext("shop", const_cast<char*>("/pages/a.tml")));
  // With a null name the address decides. This one belongs to SYSTEM, as does an "emb" address, in
  // capitals too.
  EXPECT_EQ(2, ServiceNext(nullptr, const_cast<char*>("/vas/services/idle.tml")));
  EXPECT_STREQ("SYST", ServiceGetCurrent());
  EXPECT_EQ(1, ServiceNext("shop", const_cast<char*>("shop:///index.tml")));
  EXPECT_EQ(1, ServiceNext(nullptr, const_cast<char*>("EMB://x")));
  EXPECT_EQ(SRV_ERR_NOT_FOUND, ServiceNext("none", const_cast<char*>("none:///x")));
  // The visited bits are saved.
  ASSERT_EQ(0, ServiceManagerCommit(1));
  ASSERT_EQ(0, reload());
  EXPECT_EQ(SRV_ATTR_VISITED, (*ServiceNameGetInfo("shop"))->attr & SRV_ATTR_VISITED);
}

// Bounds of 0 and 0 make the DISABLE order apply at once. The refused link must leave SYSTEM
// active. With the manager closed the answer is SRV_ERR_RUNTIME instead.
TEST_F(ServiceState, NextRefusesAServiceThatCannotRun) {
  add_service("shop");
  ASSERT_EQ(0, ServiceProcessCommand("shop", SRV_OP_DISABLE, 0, 0, 0));
  EXPECT_EQ(SRV_ERR_NOT_RUNNABLE, ServiceNext("shop", const_cast<char*>("shop:///i.tml")));
  EXPECT_STREQ("SYST", ServiceGetCurrent());
  ServiceManagerClose();
  EXPECT_EQ(SRV_ERR_RUNTIME, ServiceNext("shop", nullptr));
}

// Both ServiceRestore and ServiceManagerReset end with SYSTEM active, whichever service was active
// before.
TEST_F(ServiceState, SetRestoreAndResetSwitchScopes) {
  add_service("shop");
  ServiceSet("shop");
  EXPECT_STREQ("0001", ServiceGetCurrent());
  EXPECT_TRUE(VarlibGetScope("0001").ok());
  ServiceRestore();
  EXPECT_STREQ("SYST", ServiceGetCurrent());
  ServiceSet("shop");
  EXPECT_EQ(0, ServiceManagerReset());
  EXPECT_STREQ("SYST", ServiceGetCurrent());
  EXPECT_EQ(1, ServiceIsSystem());
}

}  // namespace

namespace {

// What the request pipeline asks of the manager through its entries.
using PipelineQueries = ServiceManagerTest;

// The lookup goes by id, not by name. An unknown id and a null one both answer a null pointer, so
// callers have to check before using the name.
TEST_F(PipelineQueries, NamesComeFromTheList) {
  service_info* s = add_service("alpha");
  ASSERT_NE(nullptr, s);
  EXPECT_STREQ("alpha", ServiceNameOf(s->id.c_str()));
  EXPECT_STREQ("SYSTEM", ServiceNameOf("SYST"));
  EXPECT_EQ(nullptr, ServiceNameOf("FFFF"));
  EXPECT_EQ(nullptr, ServiceNameOf(nullptr));
}

// A claim succeeds once: it sets SRV_ATTR_SYNC_SENT and clears SRV_ATTR_SYNC_DUE. Further claims
// fail until ServiceManagerSync marks the service as due again, and the next claim clears that
// mark once more.
TEST_F(PipelineQueries, UpdatesGoOnceUntilASynchronisationAsksAgain) {
  service_info* s = add_service("alpha");
  ASSERT_NE(nullptr, s);
  // Points into the record's own string, so it is valid only while the service stays in the list
  // with its id unchanged.
  const char* id = s->id.c_str();
  EXPECT_TRUE(ServiceClaimUpdates(id));
  EXPECT_EQ(SRV_ATTR_SYNC_SENT, s->attr & (SRV_ATTR_SYNC_SENT | SRV_ATTR_SYNC_DUE));
  EXPECT_FALSE(ServiceClaimUpdates(id));
  ASSERT_EQ(0, ServiceManagerSync());
  EXPECT_TRUE(ServiceClaimUpdates(id));
  EXPECT_EQ(SRV_ATTR_SYNC_SENT, s->attr & (SRV_ATTR_SYNC_SENT | SRV_ATTR_SYNC_DUE));
  // Unknown services have nothing to hold them back.
  EXPECT_TRUE(ServiceClaimUpdates("FFFF"));
}

}  // namespace
