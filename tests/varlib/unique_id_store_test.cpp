// The unique-id counter declared as the built-in start page declares it (an
// integer with no class given, so volatile): every id handed out stays above
// every id handed out before, over normal closes, kills and busy runs.
#include <cstdint>
#include <vector>

#include "tests/support/power_cycle.h"
#include "tests/varlib/varlib_fixture.h"

namespace {

constexpr const char* kCounter = "cvbr.unique_id";

class UniqueIdStore : public VarlibTest {
 protected:
  void SetUp() override {
    zuk_test::power_cycle();
    start_store_ = false;
    VarlibTest::SetUp();
  }
  void TearDown() override {
    VarlibTest::TearDown();
    zuk_test::power_cycle();
  }

  // What a power-on does with the counter: the store starts from its files,
  // the start page declares the counter, and the system scope is committed.
  static void power_on() {
    ASSERT_EQ(0, VarlibInit(0));
    ASSERT_EQ(0, declare_int(system_scope, kCounter, 0, 24, 512));
    ASSERT_EQ(0, VarlibCommit(system_scope));
  }

  // One screen: an id read and the screen's changes committed.
  int64_t screen() {
    const int64_t id = read_int(system_scope, kCounter);
    EXPECT_EQ(0, VarlibCommit(system_scope));
    return id;
  }

  // Each id must be above every one before it.
  void take(int64_t id) {
    EXPECT_GT(id, 0) << "read " << ids_.size() + 1 << " failed";
    if (!ids_.empty()) {
      EXPECT_GT(id, ids_.back()) << "read " << ids_.size() + 1;
    }
    ids_.push_back(id);
  }

  std::vector<int64_t> ids_;
};

TEST_F(UniqueIdStore, IdsIncreaseOverPowerOnsEndedByACloseAndByAKill) {
  power_on();
  ASSERT_EQ(512, VarlibLookup(system_scope, kCounter)->var_class());
  for (int i = 0; i < 230; ++i) take(screen());
  // A normal close: the last screen committed, then the power goes.
  zuk_test::power_cycle();

  power_on();
  for (int i = 0; i < 40; ++i) take(screen());
  // Reads of a screen that never commits, then a kill.
  for (int i = 0; i < 5; ++i) take(read_int(system_scope, kCounter));
  zuk_test::power_cycle();

  power_on();
  for (int i = 0; i < 260; ++i) take(screen());
  EXPECT_EQ(535U, ids_.size());
}

TEST_F(UniqueIdStore, AKillBeforeAnyCommitOfTheRunRepeatsNoId) {
  power_on();
  for (int i = 0; i < 3; ++i) take(screen());
  zuk_test::power_cycle();
  // Power-on stores the counter it loaded, so that the ids of a run killed
  // before its first commit are not handed out again.
  power_on();
  for (int i = 0; i < 245; ++i) take(read_int(system_scope, kCounter));
  zuk_test::power_cycle();
  power_on();
  take(screen());
}

TEST_F(UniqueIdStore, ThreeHundredCommittedScreensEachGetANewId) {
  power_on();
  for (int i = 0; i < 300; ++i) take(screen());
  EXPECT_EQ(ids_.front() + 299, ids_.back());
}

}  // namespace
