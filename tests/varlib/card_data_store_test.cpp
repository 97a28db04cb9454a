// Card data in the store: the variables the card parsers name never reach
// a file, whatever the store writes, and come back empty; the other
// variables are written and loaded as ever.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platforms/terminal/filemngt/file_op_cut.h"
#include "platforms/simulator/simulation/psy_file_state.h"
#include "tests/support/power_cycle.h"
#include "tests/varlib/file_image.h"
#include "tests/varlib/varlib_fixture.h"
#include "varlib/card_data.h"
#include "varlib/var_files.h"

namespace {

using varlib_test::Bytes;

constexpr const char* kTrackVar = "card.mag.iso2_track";  // string, volatile
constexpr const char* kPanVar = "card.pan";               // string, transaction data
constexpr const char* kPinVar = "card.pin";               // opaque, volatile
constexpr const char* kCodeVar = "card.test.code";        // integer, volatile
constexpr const char* kDateVar = "card.test.date";        // date, persistent

constexpr std::string_view kTrack = "4000001234567899=29121010000000000000";
constexpr std::string_view kPan = "4000001234567899";
const Bytes kPinBlock{0x04, 0x12, 0x34, 0xFF, 0xFF, 0xED, 0xCB, 0xA9};

// The card parsers' list, as their entry answers.
bool test_card_data(std::string_view name) {
  for (const char* n : {kTrackVar, kPanVar, kPinVar, kCodeVar, kDateVar})
    if (name == n) return true;
  return false;
}

bool holds(const Bytes& file, const Bytes& what) {
  return std::search(file.begin(), file.end(), what.begin(), what.end()) != file.end();
}
Bytes bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

// The value bytes of every record of a scope file, by name: the records
// walked by their links as the format lays them out.
std::map<std::string, Bytes> record_values(const Bytes& file) {
  std::map<std::string, Bytes> out;
  if (file.size() < 6) return out;
  std::size_t at = 6;
  const auto u32 = [&](std::size_t p) {
    return static_cast<std::size_t>(file[p] | file[p + 1] << 8 | file[p + 2] << 16 | file[p + 3] << 24);
  };
  for (int n = file[4] | file[5] << 8; n > 0 && at + 7 <= file.size(); --n) {
    const std::size_t next = u32(at);
    std::size_t p = at + 7;
    const std::string name(reinterpret_cast<const char*>(&file[p]));
    p += name.size() + 1;
    p += std::strlen(reinterpret_cast<const char*>(&file[p])) + 1;
    const std::size_t end = next == 0 ? file.size() : next;
    out[name] = Bytes(file.begin() + static_cast<std::ptrdiff_t>(p), file.begin() + static_cast<std::ptrdiff_t>(end));
    if (next == 0) break;
    at = next;
  }
  return out;
}

class CardDataStore : public VarlibTest {
 protected:
  void SetUp() override {
    zuk_test::power_cycle();
    varlib_card_data_var.install(test_card_data);
    VarlibTest::SetUp();
  }
  void TearDown() override {
    VarlibTest::TearDown();
    zuk_test::power_cycle();
  }

  // The card variables as the gateway declares them, the others as the
  // terminal's pages do, committed: the scope written whole.
  static void declare_all() {
    ASSERT_EQ(0, declare_string(system_scope, kTrackVar, "", 24, 512));
    ASSERT_EQ(0, declare_string(system_scope, kPanVar, "", 24, 1024));
    ASSERT_EQ(0, VarlibAddToScope(system_scope, kPinVar, TML_VAR_OPAQUE, nullptr, TML_VAR_OPAQUE, 24, 512, nullptr));
    ASSERT_EQ(0, declare_int(system_scope, kCodeVar, 0, 24, 512));
    ASSERT_EQ(0, VarlibAddToScope(system_scope, kDateVar, TML_VAR_DATE, nullptr, TML_VAR_DATE, 24, 256, nullptr));
    ASSERT_EQ(0, declare_string(system_scope, "cvbr.note", "a volatile note", 24, 512));
    ASSERT_EQ(0, declare_int(system_scope, "cvbr.tally", 77, 24, 512));
    ASSERT_EQ(0, declare_string(system_scope, "transaction.authcode", "AUTH42", 24, 1024));
    ASSERT_EQ(0, VarlibCommit(system_scope));
  }

  // A card read: every card variable holds the card's data.
  static void read_card() {
    ASSERT_EQ(0, VarlibWrite(system_scope, kTrackVar, std::string(kTrack).c_str()));
    ASSERT_EQ(0, VarlibWrite(system_scope, kPanVar, std::string(kPan).c_str()));
    const tml_opaque pin{static_cast<uint16_t>(kPinBlock.size()), const_cast<uint8_t*>(kPinBlock.data())};
    ASSERT_EQ(0, VarlibWrite(system_scope, kPinVar, &pin));
    const int32_t code = 0x34567899;
    ASSERT_EQ(0, VarlibWrite(system_scope, kCodeVar, &code));
    tml_datetime expiry{};
    expiry.year = 2029;
    expiry.month = 12;
    expiry.day = 1;
    ASSERT_EQ(0, VarlibWrite(system_scope, kDateVar, &expiry));
  }

  // Every file of the store's directory (backups and scratch copies too).
  std::map<std::string, Bytes> store_files() const {
    std::map<std::string, Bytes> out;
    for (const auto& e : std::filesystem::directory_iterator(store_file("")))
      out[e.path().filename().string()] = file_bytes(e.path().filename().string());
    return out;
  }

  void expect_no_card_data_on_disk() const {
    const Bytes code{0x99, 0x78, 0x56, 0x34};
    for (const auto& [name, bytes] : store_files()) {
      EXPECT_FALSE(holds(bytes, bytes_of(kTrack))) << name;
      EXPECT_FALSE(holds(bytes, bytes_of(kPan))) << name;
      EXPECT_FALSE(holds(bytes, kPinBlock)) << name;
      EXPECT_FALSE(holds(bytes, code)) << name;
      EXPECT_FALSE(holds(bytes, {0xED, 0x07, 12, 1})) << name;  // the date's year, month, day
    }
  }

  static uint16_t pin_length() {
    auto value = VarlibRead(system_scope, kPinVar);
    if (!value || *value == nullptr) return 0xFFFF;
    return static_cast<const tml_opaque*>(*value)->length;
  }
};

// During the sale a new system variable is declared (the scope written
// whole, a service's too), the transaction data are committed and the unique-id counter's
// file is written: no file gets the card's data, the card variables keep
// their records with empty values, and every other record is the same as
// it ever was. The sale still reads its card; a power-on brings back the
// other volatile values and no card data.
TEST_F(CardDataStore, NoWriteOfTheStorePutsCardDataOnTheDisk) {
  declare_all();
  read_card();
  // A service's copy of a card variable is written with the service's scope.
  tml_scope* shop = scope_of("Shop");
  ASSERT_NE(nullptr, shop);
  ASSERT_EQ(0, declare_string(shop, kTrackVar, std::string(kTrack).c_str(), 24, 512));
  ASSERT_EQ(0, VarlibCommit(shop));
  ASSERT_EQ(0, declare_int(system_scope, "cvbr.added_by_the_gateway", 1, 24, 256));
  ASSERT_EQ(0, VarlibCommit(system_scope));
  ASSERT_EQ(0, VarlibCommitTxnData(system_scope));
  ASSERT_EQ(0, SaveScope(system_scope, VAR_CLASS_PERSISTENT));
  expect_no_card_data_on_disk();
  EXPECT_EQ(Bytes{}, record_values(file_bytes("xv0000001")).at(kTrackVar));

  const auto volatile_records = record_values(file_bytes("xv0000000"));
  EXPECT_EQ(Bytes{}, volatile_records.at(kTrackVar));          // a string without value bytes
  EXPECT_EQ((Bytes{0, 0}), volatile_records.at(kPinVar));      // an opaque of length 0
  EXPECT_EQ((Bytes{0, 0, 0, 0}), volatile_records.at(kCodeVar));  // the integer 0
  EXPECT_EQ(bytes_of(std::string_view("a volatile note", 16)), volatile_records.at("cvbr.note"));
  EXPECT_EQ((Bytes{77, 0, 0, 0}), volatile_records.at("cvbr.tally"));
  EXPECT_EQ(Bytes{}, record_values(file_bytes("xn0000000")).at(kDateVar));  // a date without value bytes
  const auto txn_records = record_values(file_bytes("xt0000000"));
  EXPECT_EQ(Bytes{}, txn_records.at(kPanVar));
  EXPECT_EQ(bytes_of(std::string_view("AUTH42", 7)), txn_records.at("transaction.authcode"));

  // The sale goes on with its card.
  EXPECT_EQ(kTrack, read_string(system_scope, kTrackVar));
  EXPECT_EQ(kPan, read_string(system_scope, kPanVar));
  EXPECT_EQ(kPinBlock.size(), pin_length());

  // The records load as any reader of the files loads them: no value, or
  // the empty one.
  varlib_card_data_var.install(nullptr);
  restart();
  EXPECT_EQ("<none>", read_string(system_scope, kTrackVar));
  EXPECT_EQ("<none>", read_string(system_scope, kPanVar));
  EXPECT_EQ(0u, pin_length());
  EXPECT_EQ(0, read_int(system_scope, kCodeVar));
  EXPECT_EQ("a volatile note", read_string(system_scope, "cvbr.note"));
  EXPECT_EQ(77, read_int(system_scope, "cvbr.tally"));
  EXPECT_EQ("AUTH42", read_string(system_scope, "transaction.authcode"));

  // With the parsers' entry, as a power-on has it: the empty values.
  varlib_card_data_var.install(test_card_data);
  restart();
  EXPECT_EQ("", read_string(system_scope, kTrackVar));
  EXPECT_EQ("", read_string(system_scope, kPanVar));
  EXPECT_EQ(0u, pin_length());
  EXPECT_EQ("a volatile note", read_string(system_scope, "cvbr.note"));
}

// Without the parsers' entry (before power-on) nothing is card data, and
// the files are written as they always were.
TEST_F(CardDataStore, WithoutTheParsersNothingIsCardData) {
  varlib_card_data_var.install(nullptr);
  declare_all();
  read_card();
  ASSERT_EQ(0, declare_int(system_scope, "cvbr.added_by_the_gateway", 1, 24, 256));
  ASSERT_EQ(0, VarlibCommit(system_scope));
  EXPECT_TRUE(holds(file_bytes("xv0000000"), bytes_of(kTrack)));
}

// The end of a sale empties the card variables for good (an undo brings
// nothing back), a service's copy of one too, and leaves everything else.
TEST_F(CardDataStore, ClearingEmptiesTheCardDataAndOnlyThat) {
  declare_all();
  tml_scope* shop = scope_of("Shop");
  ASSERT_NE(nullptr, shop);
  ASSERT_EQ(0, declare_string(shop, kTrackVar, std::string(kTrack).c_str(), 24, 512));
  ASSERT_EQ(0, declare_string(shop, "shop.note", "the shop's own", 24, 512));
  ASSERT_EQ(0, VarlibBackup(system_scope));
  read_card();
  ASSERT_EQ(0, VarlibWrite(system_scope, "cvbr.note", "changed"));
  EXPECT_EQ(0, VarlibClearCardData());
  ASSERT_EQ(0, VarlibUndo(system_scope));
  EXPECT_EQ("", read_string(system_scope, kTrackVar));
  EXPECT_EQ("", read_string(system_scope, kPanVar));
  EXPECT_EQ(0u, pin_length());
  EXPECT_EQ(0, read_int(system_scope, kCodeVar));
  EXPECT_EQ("a volatile note", read_string(system_scope, "cvbr.note"));  // undone as ever
  EXPECT_EQ("", read_string(shop, kTrackVar));
  EXPECT_EQ("the shop's own", read_string(shop, "shop.note"));
}

// A store that an older version wrote with card data in its files (and
// their backups): the card variables start empty, the other values as
// stored, and no file keeps the card's data.
TEST_F(CardDataStore, CardDataAnOlderStoreWroteLeavesTheDisk) {
  VarlibClose();
  std::filesystem::remove_all(store_file(""));
  std::filesystem::create_directories(store_file(""));
  varlib_test::FileImage f;
  f.u16(2);
  f.record(1, 0x218, "cvbr.note", "", bytes_of(std::string_view("kept", 5)), false);
  f.record(1, 0x218, kTrackVar, "", bytes_of(std::string(kTrack) + '\0'), true);
  put_file("xv0000000", f.file(0x0302));
  put_file("xv0000000bak", f.file(0x0302));
  ASSERT_EQ(0, VarlibInit(0));
  EXPECT_EQ("", read_string(system_scope, kTrackVar));
  EXPECT_EQ("kept", read_string(system_scope, "cvbr.note"));
  expect_no_card_data_on_disk();
  EXPECT_EQ(Bytes{}, record_values(file_bytes("xv0000000")).at(kTrackVar));
  EXPECT_EQ(bytes_of(std::string_view("kept", 5)), record_values(file_bytes("xv0000000")).at("cvbr.note"));
}

// A scratch copy that a cut write of an older store left, holding a track
// beside files that hold none: no pending save owns it, and the load
// removes it.
TEST_F(CardDataStore, AScratchCopyAnOlderStoreLeftGoes) {
  declare_all();
  VarlibClose();
  varlib_test::FileImage v;
  v.u16(1);
  v.record(1, 0x218, kTrackVar, "", bytes_of(std::string(kTrack) + '\0'), true);
  put_file("xv0000000tmp", v.file(0x0302));
  ASSERT_EQ(0, VarlibInit(0));
  EXPECT_FALSE(has_file("xv0000000tmp"));
  expect_no_card_data_on_disk();
  EXPECT_EQ("a volatile note", read_string(system_scope, "cvbr.note"));
}

// The files an older store left: the volatile file with a track, the
// transaction-data file with a PAN, each with a backup and a scratch copy
// holding them too, and the persistent file with the unique-id counter.
void lay_out_older_store(const std::function<void(const std::string&, const Bytes&)>& put) {
  varlib_test::FileImage v;
  v.u16(2);
  v.record(1, 0x218, "cvbr.note", "", bytes_of(std::string_view("kept", 5)), false);
  v.record(1, 0x218, kTrackVar, "", bytes_of(std::string(kTrack) + '\0'), true);
  varlib_test::FileImage t;
  t.u16(2);
  t.record(1, 0x418, kPanVar, "", bytes_of(std::string(kPan) + '\0'), false);
  t.record(1, 0x418, "transaction.authcode", "", bytes_of(std::string_view("AUTH42", 7)), true);
  for (const char* suffix : {"", "bak", "tmp"}) {
    put(std::string("xv0000000") + suffix, v.file(0x0302));
    put(std::string("xt0000000") + suffix, t.file(0x0302));
  }
}

// A power cut at every changing file call of the load that scrubs an older
// store's card data, and at every byte of each of its writes: after one
// power-on no file, backup or scratch copy of the store holds the card's
// data, the other values are as stored, and no scrub is left pending.
TEST_F(CardDataStore, AScrubCutAnywhereIsFinishedAtTheNextPowerOn) {
  const auto older_store = [this] {
    VarlibClose();
    zuk::terminal::fileop_cut_clear();
    zuk::sim::psy_file_reset();
    std::filesystem::remove_all(store_file(""));
    std::filesystem::create_directories(store_file(""));
    lay_out_older_store([this](const std::string& name, const Bytes& bytes) { put_file(name, bytes); });
  };
  int states = 0;
  for (int call = 0;; ++call) {
    older_store();
    zuk::terminal::fileop_cut_after(call);
    (void)VarlibInit(0);
    if (!zuk::terminal::fileop_cut_happened()) break;
    // A write is torn at each of its bytes; any other call is cut once.
    const auto torn = static_cast<int>(zuk::terminal::fileop_cut_length());
    for (int kept = 0; kept <= std::max(torn - 1, 0); ++kept) {
      SCOPED_TRACE(testing::Message() << "cut at call " << call << ", " << kept << " of " << torn << " bytes");
      older_store();
      zuk::terminal::fileop_cut_after(call, kept);
      (void)VarlibInit(0);
      ++states;
      VarlibClose();
      zuk::terminal::fileop_cut_clear();
      zuk::sim::psy_file_reset();
      ASSERT_EQ(0, VarlibInit(0));
      EXPECT_EQ("", read_string(system_scope, kTrackVar));
      EXPECT_EQ("kept", read_string(system_scope, "cvbr.note"));
      EXPECT_EQ("AUTH42", read_string(system_scope, "transaction.authcode"));
      expect_no_card_data_on_disk();
      EXPECT_FALSE(has_file("xs0000000"));
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(states, 100);
}

}  // namespace
