// A power cycle in the middle of a run: the store's RAM is forgotten without
// closing it, and VarlibInit finds the committed values on the simulated disk.
#include <array>
#include <cstdint>

#include "browser/services/services.h"
#include "tests/support/power_cycle.h"
#include "tests/varlib/varlib_fixture.h"
#include "utils/common/var_text_reader.h"
#include "varlib/builtin_vars.h"

namespace {

class PowerCycle : public VarlibTest {
 protected:
  // From a terminal just switched on, and back to one for the next test.
  void SetUp() override {
    zuk_test::power_cycle();
    VarlibTest::SetUp();
  }
  void TearDown() override {
    VarlibTest::TearDown();
    zuk_test::power_cycle();
  }
};

TEST_F(PowerCycle, CommittedValuesComeBackFromTheDiskAndTheRestIsForgotten) {
  tml_scope* scope = scope_of("SRV1");
  ASSERT_EQ(0, declare_string(scope, "kept", "on disk"));
  ASSERT_EQ(0, declare_int(scope, "count", 41));
  ASSERT_EQ(0, declare_string(system_scope, "sys.kept", "system value"));
  ASSERT_EQ(0, VarlibCommit(scope));
  ASSERT_EQ(0, VarlibCommit(system_scope));
  // Changes that never reached the disk.
  ASSERT_EQ(0, VarlibWrite(scope, "kept", "in memory only"));
  ASSERT_EQ(0, declare_string(scope, "fresh", "never saved"));
  service_set_current_id("SRV1");
  cvbr_error_code = VARLIB_ERR_NO_OPEN_SCOPE;

  zuk_test::power_cycle();

  EXPECT_EQ(nullptr, system_scope);
  EXPECT_EQ(nullptr, ServiceGetCurrent());
  EXPECT_EQ(0, cvbr_error_code);
  // The readers the store installed went with it.
  std::array<char, 16> text{};
  EXPECT_FALSE(common_read_var_text(var_scope_ref::system, "sys.kept", text));

  ASSERT_EQ(0, VarlibInit(0));
  EXPECT_TRUE(common_read_var_text(var_scope_ref::system, "sys.kept", text));
  EXPECT_STREQ("system value", text.data());
  EXPECT_EQ("system value", read_string(system_scope, "sys.kept"));
  // No scope but the system's is open until it is asked for again.
  EXPECT_EQ(VARLIB_ERR_NO_OPEN_SCOPE, VarlibGetScope("SRV1").error());
  scope = scope_of("SRV1");
  EXPECT_EQ("on disk", read_string(scope, "kept"));
  EXPECT_EQ(41, read_int(scope, "count"));
  EXPECT_EQ(nullptr, VarlibLookup(scope, "fresh"));
}

TEST_F(PowerCycle, TheUniqueIdCounterIsForgottenAndResumesAboveTheStoredValue) {
  ASSERT_EQ(0, declare_int(system_scope, "cvbr.unique_id", 0));
  ASSERT_EQ(0, VarlibCommit(system_scope));
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(i, read_int(system_scope, "cvbr.unique_id"));
  VarlibUniqueIdReset();
  ASSERT_EQ(0, VarlibCommit(system_scope));  // stores 5

  // A restart of the store within the run keeps counting...
  restart();
  EXPECT_EQ(6, read_int(system_scope, "cvbr.unique_id"));

  // ...a power cycle forgets the counter and jumps above the stored value.
  // The power-on's commit stores the new start before any id goes out.
  zuk_test::power_cycle();
  ASSERT_EQ(0, VarlibInit(0));
  ASSERT_EQ(0, VarlibCommit(system_scope));
  EXPECT_EQ(5 + 251, read_int(system_scope, "cvbr.unique_id"));
}

}  // namespace
