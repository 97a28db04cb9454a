// A power cut at every changing file call while a service is registered, an
// interface saved and everything committed: the next start still has every
// service committed before, with its interfaces.
#include <set>

#include "browser/services/service_interfaces.h"
#include "tests/browser/services/manager/sm_fixture.h"

namespace {

using Names = std::set<std::string>;

// Lets a test return to the same committed store before each cut, apply one fixed series of
// changes to it and compare what a restart finds by names, regardless of order.
class ServicePowerCut : public ServiceManagerTest {
 protected:
  // SYSTEM and "a" with one interface, committed.
  void committed_store() {
    // Any cut left from the previous round is cleared before the store is touched, so that the new
    // store is built with working file calls.
    ServiceManagerClose();
    VarlibClose();
    zuk::terminal::fileop_cut_clear();
    zuk::sim::psy_file_reset();
    std::filesystem::remove_all(root_ / "varlib");
    ASSERT_EQ(0, VarlibInit(0));
    ASSERT_EQ(0, ServiceManagerInit(1));
    ASSERT_EQ(0, ServiceManagerCommit(1));
    add_service("a");
    ServiceSet("a");
    valref next;
    ASSERT_EQ(0, VarlibValrefSet(&next, VALREF_STRING, "a.tml", 0));
    ASSERT_EQ(0, ServiceAddInterface("ia", &next));
    ASSERT_EQ(0, ServiceSaveInterfaces());
    // The interface lives in the scope of "a", which has its own commit. Together with the
    // manager's commit below, this makes up the state that no later cut may damage.
    ASSERT_EQ(0, VarlibCommit(*VarlibGetScope("0001")));
    ServiceSet("SYSTEM");
    ASSERT_EQ(0, ServiceManagerCommit(1));
  }

  // A new service "b" with an interface, and a second interface for "a".
  static int change() {
    // Stops at the first error, since a cut makes later steps fail as well.
    if (const int rc = ServiceProcessCommand("b", SRV_OP_SUBSCRIBE, 1, 0, 0); rc != 0) return rc;
    if (const int rc = ServiceProcessCommand("b", SRV_OP_ENABLE, 1, 0, 0); rc != 0) return rc;
    valref next;
    VarlibValrefSet(&next, VALREF_STRING, "x.tml", 0);
    for (const char* name : {"b", "a"}) {
      ServiceSet(name);
      // ServiceSet reports no result here, so the active service is checked instead. Without this,
      // a failed switch would declare the interface on SYSTEM.
      if (ServiceGetCurrent() == nullptr || std::string(ServiceGetCurrent()) == "SYST") return -1;
      if (const int rc = ServiceAddInterface("ix", &next); rc != 0) return rc;
      if (const int rc = ServiceSaveInterfaces(); rc != 0) return rc;
      // Only a negative answer counts as a failure here.
      if (const int rc = VarlibCommit(*VarlibGetScope(ServiceGetCurrent())); rc < 0) return rc;
      ServiceSet("SYSTEM");
    }
    return ServiceManagerCommit(1);
  }

  static Names interfaces_of(const char* name) {
    Names out;
    auto s = ServiceNameGetInfo(name);
    // A service that is not there gives an empty set, as one without interfaces does.
    if (s)
      for (const tml_interface& ifc : (*s)->interfaces) out.insert(ifc.id);
    return out;
  }
};

// Round n lets n changing file calls through before the cut. The rounds go on until change()
// finishes without meeting one; that round checks the complete result and ends the loop.
TEST_F(ServicePowerCut, NoCommittedServiceIsLost) {
  int cuts = 0;
  for (int n = 0; n < 300; ++n) {
    ASSERT_NO_FATAL_FAILURE(committed_store());
    zuk::terminal::fileop_cut_after(n);
    const int rc = change();
    const bool cut = zuk::terminal::fileop_cut_happened();
    // Power is back: the restart below must run with working file calls, on whatever the cut left
    // behind.
    zuk::terminal::fileop_cut_clear();
    zuk::sim::psy_file_reset();
    ASSERT_EQ(0, reload()) << "cut at call " << n;
    const Names services = [] {
      Names out;
      for (const std::string& s : names()) out.insert(s);
      return out;
    }();
    // Only what was committed beforehand is required. Whether "b" is present depends on where the
    // cut fell, so it is not checked here.
    EXPECT_TRUE(services.count("SYSTEM") == 1 && services.count("a") == 1) << "cut at call " << n;
    const Names a = interfaces_of("a");
    EXPECT_EQ(1u, a.count("ia")) << "cut at call " << n;
    EXPECT_STREQ("SYST", ServiceGetCurrent());
    if (!cut) {
      EXPECT_EQ(0, rc);
      EXPECT_EQ((Names{"SYSTEM", "a", "b"}), services);
      EXPECT_EQ((Names{"ia", "ix"}), a);
      EXPECT_EQ((Names{"ix"}), interfaces_of("b"));
      break;
    }
    ++cuts;
  }
  // Without this, the test would also pass if the cut never took effect and the first round ran
  // through.
  EXPECT_GT(cuts, 3);
}

}  // namespace
