// The unique-id counter declared as the built-in start page declares it (an
// integer with no class given, so volatile): every id handed out stays above
// every id handed out before, over normal closes, kills and busy runs.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platforms/terminal/filemngt/file_op_cut.h"
#include "tests/support/power_cycle.h"
#include "tests/varlib/file_image.h"
#include "tests/varlib/varlib_fixture.h"
#include "varlib/card_data.h"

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
    start_store();
    ASSERT_EQ(0, VarlibCommit(system_scope));
  }
  static void start_store() {
    ASSERT_EQ(0, VarlibInit(0));
    ASSERT_EQ(0, declare_int(system_scope, kCounter, 0, 24, 512));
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

  // Every file of the store's directory (backups and scratch copies too).
  std::map<std::string, std::vector<uint8_t>> store_files() const {
    std::map<std::string, std::vector<uint8_t>> out;
    for (const auto& e : std::filesystem::directory_iterator(store_file("")))
      out[e.path().filename().string()] = file_bytes(e.path().filename().string());
    return out;
  }

  std::vector<int64_t> ids_;
};

bool holds(const std::vector<uint8_t>& file, std::string_view text) {
  return std::search(file.begin(), file.end(), text.begin(), text.end()) != file.end();
}

// The gateway declares the card variables without a class, so volatile; a
// card read puts its track in one. Storing the counter every 200 ids writes
// the persistent file alone: over three power-ons, the second ended by a
// kill, no file of the store gets a track or a transaction-data value, the
// other files stay as the declarations' whole rewrite left them, nothing
// of a card comes back at power-on, and the ids keep rising.
TEST_F(UniqueIdStore, ACounterSaveWritesNoCardDataToTheStore) {
  power_on();
  ASSERT_EQ(0, declare_string(system_scope, "card.mag.iso2_track", "", 24, 512));
  ASSERT_EQ(0, declare_string(system_scope, "card.mag.cvv", "", 24, 512));
  ASSERT_EQ(0, declare_string(system_scope, "transaction.authcode", "", 24, 1024));
  ASSERT_EQ(0, VarlibCommit(system_scope));  // declared: the whole scope is written
  const auto rewritten = store_files();

  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(testing::Message() << "run " << run);
    const std::string track = "400012341234123" + std::to_string(run) + "=25121010000012300000";
    const std::string cvv = "CVV-731" + std::to_string(run);
    const std::string authcode = "AUTH-051" + std::to_string(run);
    ASSERT_EQ(0, VarlibWrite(system_scope, "card.mag.iso2_track", track.c_str()));
    ASSERT_EQ(0, VarlibWrite(system_scope, "card.mag.cvv", cvv.c_str()));
    ASSERT_EQ(0, VarlibWrite(system_scope, "transaction.authcode", authcode.c_str()));
    const auto before = store_files();
    for (int i = 0; i < 200; ++i) take(screen());
    // The kill comes amid a screen whose reads are never committed.
    if (run == 2) take(read_int(system_scope, kCounter));

    const auto after = store_files();
    for (const auto& [name, bytes] : after) {
      EXPECT_FALSE(holds(bytes, track)) << name;
      EXPECT_FALSE(holds(bytes, cvv)) << name;
      EXPECT_FALSE(holds(bytes, authcode)) << name;
      if (name.rfind("xn", 0) != 0) {
        EXPECT_EQ(rewritten.at(name), bytes) << name;
      }
    }
    EXPECT_NE(before.at("xn0000000"), after.at("xn0000000")) << "the counter was not stored";

    zuk_test::power_cycle();
    power_on();
    EXPECT_EQ("", read_string(system_scope, "card.mag.iso2_track"));
    EXPECT_EQ("", read_string(system_scope, "card.mag.cvv"));
    EXPECT_EQ("", read_string(system_scope, "transaction.authcode"));
  }
  take(screen());
  EXPECT_EQ(602U, ids_.size());
}

// A store written before the counter kept to the persistent file may hold
// it in the volatile file as well, the one value older than the other: a
// power-on goes on above both, and the older record, which stays until the
// scope is written whole, never brings the counter back.
TEST_F(UniqueIdStore, ACounterFoundInTwoFilesGoesOnAboveTheHigher) {
  const auto le32 = [](uint32_t v) {
    return varlib_test::Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 24)};
  };
  // The volatile file with the counter alone; the persistent one with the
  // counter and the integers every power-on makes sure of, so that nothing
  // is added and the scope is not written whole.
  const auto volatile_file = [&](uint32_t counter) {
    varlib_test::FileImage f;
    f.u16(1);
    f.record(0, 0x218, kCounter, "-0*", le32(counter), true);
    return f.file(0x0302);
  };
  const auto persistent_file = [&](uint32_t counter) {
    varlib_test::FileImage f;
    f.u16(4);
    f.record(0, 0x118, "cvbr.bank_id", "-0*", le32(0), false);
    f.record(0, 0x118, "cvbr.sarea_id", "-0*", le32(0), false);
    f.record(0, 0x218, kCounter, "-0*", le32(counter), false);
    f.record(0, 0x118, "cvbr.us_number", "-0*", le32(0), true);
    return f.file(0x0302);
  };
  for (const auto& [in_volatile, in_persistent] : {std::pair{1000U, 400U}, std::pair{400U, 1000U}}) {
    SCOPED_TRACE(testing::Message() << "volatile " << in_volatile << ", persistent " << in_persistent);
    ids_.clear();
    zuk_test::power_cycle();
    std::filesystem::create_directories(store_file(""));
    put_file("xv0000000", volatile_file(in_volatile));
    put_file("xn0000000", persistent_file(in_persistent));
    power_on();
    take(screen());
    EXPECT_GT(ids_.back(), 1000 + 250);
    for (int i = 0; i < 3; ++i) {
      zuk_test::power_cycle();
      power_on();
      take(screen());
    }
    EXPECT_EQ(volatile_file(in_volatile), file_bytes("xv0000000"));
    std::filesystem::remove_all(store_file(""));
  }
}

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

// A save refused with the power on (as a full disk refuses it), the
// power-on's own or the one the 200th id asks for, then ids read on a screen
// that never commits: reads stop where the value on the disk would let a
// power loss hand them out again, and after the power loss no id comes twice.
TEST_F(UniqueIdStore, AFailedSaveThenAPowerLossRepeatsNoId) {
  for (const bool at_power_on : {true, false}) {
    SCOPED_TRACE(at_power_on ? "the power-on's commit refused" : "a later save refused");
    ids_.clear();
    zuk_test::power_cycle();
    power_on();
    for (int i = 0; i < 3; ++i) take(screen());
    zuk_test::power_cycle();
    start_store();
    if (at_power_on) {
      zuk::terminal::fileop_fail_once_after(0);
      EXPECT_GT(0, VarlibCommit(system_scope));
    } else {
      ASSERT_EQ(0, VarlibCommit(system_scope));
      for (int i = 0; i < 199; ++i) take(screen());
      take(read_int(system_scope, kCounter));  // the 200th asks for a save
      zuk::terminal::fileop_fail_once_after(0);
      EXPECT_GT(0, VarlibCommit(system_scope));
    }
    zuk::terminal::fileop_cut_clear();
    int64_t id = 0;
    for (int i = 0; i < 600 && (id = read_int(system_scope, kCounter)) > 0; ++i) take(id);
    EXPECT_EQ(VARLIB_ERR_UNIQUE_ID, id);
    zuk_test::power_cycle();
    power_on();
    take(screen());
  }
}

bool track_is_card_data(std::string_view name) { return name == "card.mag.iso2_track"; }

// A power-on finds a track that an older store wrote and scrubs the system
// scope's files; one of the scrub's file calls fails. A service's
// transaction data are then saved, ids are read on a screen that never
// commits, and the power goes: only a write that stored the counter counts
// it as saved, so no id comes twice, whichever call of the scrub failed.
TEST_F(UniqueIdStore, AFailedScrubThenAnotherSaveAndAPowerLossRepeatNoId) {
  // The store an older version left: the track in the volatile file beside
  // the counter.
  const auto older_store = [this] {
    ids_.clear();
    zuk_test::power_cycle();
    std::filesystem::remove_all(store_file(""));
    power_on();
    ASSERT_EQ(0, declare_string(system_scope, "card.mag.iso2_track", "", 24, 512));
    ASSERT_EQ(0, VarlibWrite(system_scope, "card.mag.iso2_track", "4000001234567899=2912101"));
    for (int i = 0; i < 3; ++i) take(screen());
    zuk_test::power_cycle();
    varlib_card_data_var.install(track_is_card_data);
  };
  ASSERT_NO_FATAL_FAILURE(older_store());
  zuk::terminal::fileop_cut_clear();
  ASSERT_EQ(0, VarlibInit(0));
  const int calls = zuk::terminal::fileop_changes();

  int scrubs_failed = 0;
  for (int failing = 0; failing < calls; ++failing) {
    SCOPED_TRACE(testing::Message() << "call " << failing << " of the power-on refused");
    ASSERT_NO_FATAL_FAILURE(older_store());
    zuk::terminal::fileop_fail_once_after(failing);
    // A call the store's start needs itself fails the start: not a scrub's.
    if (VarlibInit(0) != 0) continue;
    ++scrubs_failed;
    zuk::terminal::fileop_cut_clear();
    ASSERT_EQ(0, declare_int(system_scope, kCounter, 0, 24, 512));
    tml_scope* shop = scope_of("Shop");
    ASSERT_NE(nullptr, shop);
    // The service's transaction data alone: the system scope is not saved.
    ASSERT_EQ(0, declare_string(shop, "shop.authcode", "AUTH42", 24, 1024));
    ASSERT_EQ(0, VarlibCommitTxnData(shop));
    int64_t id = 0;
    for (int i = 0; i < 600 && (id = read_int(system_scope, kCounter)) > 0; ++i) take(id);
    EXPECT_EQ(VARLIB_ERR_UNIQUE_ID, id);
    zuk_test::power_cycle();
    varlib_card_data_var.install(track_is_card_data);
    power_on();
    take(screen());
    if (HasFailure()) return;
  }
  EXPECT_GT(scrubs_failed, 5);
}

TEST_F(UniqueIdStore, ThreeHundredCommittedScreensEachGetANewId) {
  power_on();
  for (int i = 0; i < 300; ++i) take(screen());
  EXPECT_EQ(ids_.front() + 299, ids_.back());
}

}  // namespace
