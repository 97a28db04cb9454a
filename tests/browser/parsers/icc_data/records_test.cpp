// The chip-card configuration records, the terminal's AID list, the service
// that owns an AID, the PAN check and the kernel version.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "browser/cfgm/cfgm.h"
#include "browser/cfgm/cfgm_files.h"
#include "browser/cfgm/cfgm_object.h"
#include "browser/parsers/card_parsers.h"
#include "browser/parsers/icc/icc_emv_data.h"
#include "browser/parsers/icc/icc_pan_check.h"
#include "browser/parsers/icc/icc_records.h"
#include "browser/parsers/icc/icc_selection.h"
#include "browser/parsers/icc/icc_table_reader.h"
#include "browser/parsers/icc/icc_version.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "tests/browser/parsers/icc_data/icc_data_fixture.h"
#include "utils/files/file_io.h"

namespace {

const std::vector<uint8_t> kVisaAid = {0xA0, 0x00, 0x00, 0x00, 0x03, 0x10, 0x10};

// Builds a record that is live, has priority 1 and does not allow partial selection unless told
// otherwise. The AID must fit the record's array.
emv_card_appl application(const std::vector<uint8_t>& aid, uint8_t live = 1, uint8_t priority = 1,
                          uint8_t partial = 0) {
  emv_card_appl a{};
  a.live_flag = live;
  a.aid_length = static_cast<uint8_t>(aid.size());
  std::memcpy(a.aid, aid.data(), aid.size());
  a.priority_index = priority;
  a.selection_appli_flag = partial;
  return a;
}

// Adds an active service named "Shop" and the configuration directory, so that a table written
// without a service id lands where the code under test looks for it.
class IccRecordTest : public IccDataTest {
 protected:
  void SetUp() override {
    IccDataTest::SetUp();
    ASSERT_EQ(0, FileOpFileMkDir("c:/cfgm"));
    id_ = activate("Shop");
    ASSERT_FALSE(id_.empty());
  }

  // Adds a service and makes it the current one. It answers an empty id on failure, because a
  // gtest ASSERT cannot be used in a function that returns a value; SetUp() checks the id instead.
  static std::string activate(const char* name) {
    service_info* s = add_service(name);
    if (s == nullptr) return {};
    service_set_current_id(s->id.c_str());
    return s->id;
  }

  // Writes the records end to end, over any table already there. A null sid stands for the current
  // service, so what is current at the time of the call decides the file.
  template <typename T>
  static void write_table(const char* table, const std::vector<T>& records, const char* sid = nullptr) {
    char path[CFGM_PATH_SIZE] = {};
    ASSERT_EQ(0, cfgm_file_name(table, sid, path, sizeof path));
    ASSERT_EQ(0, file_write(path, records.data(), static_cast<uint32_t>(records.size() * sizeof(T))));
  }

  // Reads from the scope VarlibGetScope() gives for null, not from system_scope as integer() does.
  // A failed read is -1, because 0 is what the tests expect after a reset.
  static int32_t scope_int(const char* name) {
    const auto v = VarlibReadInt(*VarlibGetScope(nullptr), name);
    return v ? *v : -1;
  }

  std::string id_;
};

TEST_F(IccRecordTest, MissingOrCorruptTablesResetTheIds) {
  // Sets ids other than 0 first, so the zeros checked later can only come from the reset. The same
  // is done again before the corrupt table.
  ASSERT_EQ(0, cfgm_update_id(&g_icc_autoconfig, 4, 5));
  emv_card_appl key = application(kVisaAid);
  EXPECT_EQ(-32831, read_record(ICC_TABLE_APPLICATIONS, &key, nullptr));
  EXPECT_EQ(0, scope_int("cfgm.icc_id"));
  EXPECT_EQ(0, scope_int("cfgm.icc_ver"));
  ASSERT_EQ(0, cfgm_update_id(&g_icc_autoconfig, 4, 5));
  char path[CFGM_PATH_SIZE] = {};
  ASSERT_EQ(0, cfgm_file_name("icb", nullptr, path, sizeof path));
  // The file exists, but its 569 bytes are refused as a table, with a code different from that of
  // a missing one.
  const std::vector<uint8_t> odd(569, 0);
  ASSERT_EQ(0, file_write(path, odd.data(), 569));
  emv_card_provider provider{};
  EXPECT_EQ(-32835, read_record(ICC_TABLE_PROVIDERS, &provider, nullptr));
  EXPECT_EQ(0, scope_int("cfgm.icc_id"));
}

TEST_F(IccRecordTest, PartialAidMatchOnlyWithTheSelectionFlag) {
  // Both AIDs are the beginning of the Visa AID. The first allows no partial selection and must be
  // passed over although it comes first, so the priority of 2 shows that the second was taken.
  write_table("iab", std::vector<emv_card_appl>{application({0xA0, 0x00, 0x00, 0x00, 0x03}, 1, 1, 0),
                                                application({0xA0, 0x00, 0x00, 0x00, 0x03, 0x10}, 1, 2, 1)});
  int partial = 1;
  emv_card_appl key = application(kVisaAid);
  // A null pointer asks for exact matches only. The failed search leaves the key fit for the next
  // call.
  EXPECT_EQ(-32838, read_record(ICC_TABLE_APPLICATIONS, &key, nullptr));
  EXPECT_EQ(0, read_record(ICC_TABLE_APPLICATIONS, &key, &partial));
  EXPECT_EQ(2, key.priority_index);
}

// A selection's reader reads its table once: later searches find what the
// file held then, and a missing file stays missing for it.
TEST_F(IccRecordTest, ATableReaderReadsItsFileOnce) {
  write_table("iab", std::vector<emv_card_appl>{application({0xA0, 0x00, 0x00, 0x00, 0x04, 0x10, 0x10}, 1, 3),
                                                application({0xA0, 0x00, 0x00, 0x00, 0x03, 0x10}, 1, 2, 1)});
  icc_table_reader applications(ICC_TABLE_APPLICATIONS);
  emv_card_appl key = application(kVisaAid);
  // Even a search that finds nothing loads the table, which is why the later ones succeed after
  // the file is removed.
  EXPECT_EQ(-32838, applications.find(&key, nullptr));
  char path[CFGM_PATH_SIZE] = {};
  ASSERT_EQ(0, cfgm_file_name("iab", nullptr, path, sizeof path));
  ASSERT_EQ(0, FileOpFileRemove(path));
  int partial = 1;
  EXPECT_EQ(0, applications.find(&key, &partial));
  EXPECT_EQ(2, key.priority_index);
  // The last find wrote its record into the key, so the key has to be built again before the next
  // search.
  key = application({0xA0, 0x00, 0x00, 0x00, 0x04, 0x10, 0x10});
  EXPECT_EQ(0, applications.find(&key, nullptr));
  EXPECT_EQ(3, key.priority_index);
  // read_record() goes to the file on each call, unlike the reader, and so reports it missing.
  EXPECT_EQ(-32831, read_record(ICC_TABLE_APPLICATIONS, &key, nullptr));

  ASSERT_EQ(0, cfgm_update_id(&g_icc_autoconfig, 4, 5));
  icc_table_reader missing(ICC_TABLE_APPLICATIONS);
  EXPECT_EQ(-32831, missing.find(&key, nullptr));
  EXPECT_EQ(0, scope_int("cfgm.icc_id"));
  write_table("iab", std::vector<emv_card_appl>{application(kVisaAid)});
  key = application(kVisaAid);
  // The file is there by now, but this reader keeps its first result, while read_record() on the
  // next line finds the record. A new selection therefore needs a new reader.
  EXPECT_EQ(-32831, missing.find(&key, nullptr));
  EXPECT_EQ(0, read_record(ICC_TABLE_APPLICATIONS, &key, nullptr));
}

TEST_F(IccRecordTest, CaKeyNeedsTheRidOfTheAid) {
  emv_rsa_key record{};
  record.check.KeyIndicator = 0x92;
  std::memcpy(record.check.Rid, kVisaAid.data(), 5);
  write_table("ikb", std::vector<emv_rsa_key>{record});
  emv_rsa_key key{};
  key.check.KeyIndicator = 0x92;
  const uint8_t other[] = {0xA0, 0x00, 0x00, 0x00, 0x04, 0x10, 0x10};
  // The index 0x92 matches, but the RID is A000000004 against the record's A000000003. With the
  // Visa AID the first five bytes agree and the key is found.
  EXPECT_EQ(-32821, read_record(ICC_TABLE_RSA_KEYS, &key, const_cast<uint8_t*>(other)));
  EXPECT_EQ(0, read_record(ICC_TABLE_RSA_KEYS, &key, const_cast<uint8_t*>(kVisaAid.data())));
}

TEST_F(IccRecordTest, AidListTakesTheFirstSixtyFourLiveRecords) {
  std::vector<emv_card_appl> records;
  // The fifth AID byte is the record's number, so a row of the list can be traced back to its
  // record: with record 1 dead, row 1 must show a 2.
  for (int i = 0; i < 65; ++i) records.push_back(application({0xA0, 0, 0, 0, static_cast<uint8_t>(i)}));
  records[1].live_flag = 0;
  write_table("iab", records);
  // Four bytes are not taken for the terminal's capabilities, and the list gets A1 00 instead. The
  // five bytes set further down are accepted, and their last two, 4 and 5, arrive in the list.
  set_opaque("card.emv.terminal.add_caps", {1, 2, 3, 4});
  table_aid_descriptor d{};
  int count = 0;
  ASSERT_EQ(0, icc_get_aid_list(&d, 64, &count, 0));
  EXPECT_EQ(63, count);  // 64 records read, one of them not live
  EXPECT_EQ(1, d.term_app_id[0]);
  EXPECT_EQ(std::string("CVBR icc_emv pa"), std::string(d.TermAppName));
  EXPECT_EQ(0xA1, d.add_term_capp[0]);
  EXPECT_EQ(0x00, d.add_term_capp[1]);
  EXPECT_EQ(2, d.tb_aid[1].aidName[4]);
  // All 65 records are live now, so the count of 64 comes from the limit and the last record is
  // left out.
  records[1].live_flag = 1;
  write_table("iab", records);
  set_opaque("card.emv.terminal.add_caps", {1, 2, 3, 4, 5});
  ASSERT_EQ(0, icc_get_aid_list(&d, 64, &count, 0));
  EXPECT_EQ(64, count);
  EXPECT_EQ(4, d.add_term_capp[0]);
  EXPECT_EQ(5, d.add_term_capp[1]);
  EXPECT_EQ(1236, aid_list_size(count));
  // This call answers the number of rows itself, cut to the room of 3. A failure comes back as a
  // negative code, as the next test shows.
  EXPECT_EQ(3, icc_getListOfAID(&d, 3));
  // The kernel takes the whole list as its selection criteria.
  EXPECT_EQ(0, aids_transfer());
}

TEST_F(IccRecordTest, AidListFailures) {
  table_aid_descriptor d{};
  int count = 0;
  EXPECT_EQ(-32831, icc_get_aid_list(&d, 64, &count, 0));
  // A sound table whose only record is dead is not the same as a missing table: it has its own
  // code, yet it resets the ids as well.
  write_table("iab", std::vector<emv_card_appl>{application(kVisaAid, 0)});
  ASSERT_EQ(0, cfgm_update_id(&g_icc_autoconfig, 4, 5));
  EXPECT_EQ(-32824, icc_get_aid_list(&d, 64, &count, 0));
  EXPECT_EQ(0, scope_int("cfgm.icc_id"));
  EXPECT_EQ(-32824, icc_getListOfAID(&d, 64));
  char path[CFGM_PATH_SIZE] = {};
  ASSERT_EQ(0, cfgm_file_name("iab", nullptr, path, sizeof path));
  // Fifty bytes do not make a table of records, and the answer differs from both failures above.
  const std::vector<uint8_t> short_file(50, 1);
  ASSERT_EQ(0, file_write(path, short_file.data(), 50));
  EXPECT_EQ(-32834, icc_get_aid_list(&d, 64, &count, 0));
}

TEST_F(IccRecordTest, OwnerIsTheServiceWithTheLowestPriority) {
  const std::string second = activate("Bank");
  // Shop lists the full AID with priority 2, Bank just its first five bytes with priority 1. Bank
  // wins: the lower number counts more than the longer match, and the search takes the shorter AID
  // although its record has no partial selection flag.
  write_table("iab", std::vector<emv_card_appl>{application(kVisaAid, 1, 2)}, id_.c_str());
  write_table("iab", std::vector<emv_card_appl>{application({0xA0, 0, 0, 0, 3}, 1, 1)}, second.c_str());
  // Starts from Shop, so that finding Bank current afterwards proves the switch.
  service_set_current_id(id_.c_str());
  amgElementAidCandidate_t c{};
  EXPECT_EQ(0, icc_DoesThisAIDBelongToOneService(7, kVisaAid.data(), &c));
  EXPECT_STREQ(second.c_str(), ServiceGetCurrent());
  // The candidate carries the seven bytes asked for, not the five of Bank's record. The lines
  // below show what else a found owner sets: the candidate list, the powered flag and two
  // variables.
  EXPECT_EQ(7, c.aidLength);
  EXPECT_EQ(1, obj().selection_result.emv.nbAid);
  EXPECT_EQ(1, obj().CardIsPowered);
  EXPECT_EQ("A0000000031010", text("card.emv.selected_aid"));
  EXPECT_EQ("A0000000031010", text("card.emv.aid"));
  // A tie: the service walked later.
  write_table("iab", std::vector<emv_card_appl>{application(kVisaAid, 1, 1)}, id_.c_str());
  // The order in which services are walked is not assumed. The test reads it and works out from it
  // which of the two must win.
  const std::vector<std::string> walk = names();
  const auto pos = [&walk](const char* n) { return std::find(walk.begin(), walk.end(), n) - walk.begin(); };
  const std::string later = pos("Shop") > pos("Bank") ? id_ : second;
  EXPECT_EQ(0, icc_DoesThisAIDBelongToOneService(7, kVisaAid.data(), &c));
  EXPECT_EQ(later, ServiceGetCurrent());
  // No owner: the current service stays.
  service_set_current_id(id_.c_str());
  // No owner still gives 0, so the return value alone does not tell whether a service was found;
  // the unchanged current service does.
  const uint8_t unknown[] = {0xB0, 1, 2, 3, 4};
  EXPECT_EQ(0, icc_DoesThisAIDBelongToOneService(5, unknown, &c));
  EXPECT_STREQ(id_.c_str(), ServiceGetCurrent());
}

TEST_F(IccRecordTest, PanAgainstTrackTwo) {
  auto& u = obj().used_tags;
  // The check runs only for an AID on the terminal's list. The object starts zero-filled, so
  // aid_index is 0 and points at this entry.
  obj().selection_result.emv.nbAid = 1;
  obj().selection_result.emv.tbAid[0].aidLength = 7;
  std::memcpy(obj().selection_result.emv.tbAid[0].aidName, kVisaAid.data(), 7);
  const uint8_t pan[] = {0x47, 0x61, 0x73, 0x90, 0x01, 0x01, 0x00, 0x10};
  // In track 2 the half-byte D ends the card number: 4761739001010010, then D and the data behind
  // it.
  const uint8_t track[] = {0x47, 0x61, 0x73, 0x90, 0x01, 0x01, 0x00, 0x10, 0xD4, 0x91, 0x2F};
  // Present flag and length must both be set, or the value copied next would not count.
  u.Pan = {1, 8, {}};
  std::memcpy(u.Pan.value, pan, 8);
  u.Track2 = {1, 11, {}};
  std::memcpy(u.Track2.value, track, 11);
  EXPECT_EQ(0, PANConsistencyChecking());  // AID not listed
  EXPECT_TRUE(traced_line("PAN checking NOT to be performed"));
  set("card.emv.terminal.pan_check_aid_list", "A0000000041010;A0000000031010");
  traced.clear();
  EXPECT_EQ(0, PANConsistencyChecking());
  // Compared whole, traced masked, with the verdict.
  EXPECT_TRUE(traced_line("PAN: 476173******0010"));
  EXPECT_TRUE(traced_line("TRK: 476173******0010"));
  EXPECT_TRUE(traced_line("PAN checking: PAN and track 2 match"));
  // Changes just the last digit, from 0 to 1. It is among the four shown at the end, so the two
  // masked lines differ as well.
  u.Pan.value[7] = 0x11;
  traced.clear();
  EXPECT_EQ(1, PANConsistencyChecking());
  EXPECT_TRUE(traced_line("PAN: 476173******0011"));
  EXPECT_TRUE(traced_line("TRK: 476173******0010"));
  EXPECT_TRUE(traced_line("PAN checking: PAN and track 2 differ"));
  // The track starts with the separator D, so cutting at it would leave an empty number. Up to the
  // second D there are 17 characters, that D and sixteen digits, and all are masked because this
  // is no plain card number.
  const uint8_t d_first[] = {0xD4, 0x76, 0x17, 0x39, 0x00, 0x10, 0x10, 0x01, 0x0D, 0x49, 0x12};
  std::memcpy(u.Track2.value, d_first, 11);
  traced.clear();
  EXPECT_EQ(1, PANConsistencyChecking());
  // Not cut at its first character; no digit of it shown.
  EXPECT_TRUE(traced_line("TRK: *****************"));
  // The text searched for is the first thirteen digits of the card number, which must not appear
  // in any line, whatever its prefix.
  for (const std::string& line : traced) {
    EXPECT_EQ(std::string::npos, line.find("4761739001010")) << line;
  }
}

TEST_F(IccRecordTest, KernelVersionCompared) {
  // Read from the simulated kernel on first use, through the wrappers.
  std::memset(obj().emv_transaction_version, 0, 6);
  // The zeroed version makes the check fetch it from the kernel, 04.001, and keep it. The answers
  // are 3 when the kernel is newer than the version asked for, 2 when equal and 1 otherwise.
  EXPECT_EQ(3, CheckEmvVersion(EMV_MODULE_TRANSACTION, "04.000"));
  EXPECT_EQ(0, std::memcmp(obj().emv_transaction_version, "04.001", 6));
  std::memset(obj().emv_select_version, 0, 6);
  EXPECT_EQ(2, CheckEmvVersion(EMV_MODULE_SELECTION, "04.001"));

  std::memcpy(obj().emv_transaction_version, "04.001", 6);  // as read once from the kernel
  struct Case {
    const char* version;
    int result;
  };
  // The last two are malformed and answer 1 like a version that is too new: "04000." has its point
  // in the wrong place and "4.001" is a character short.
  const Case cases[] = {{"04.000", 3}, {"04.001", 2}, {"04.002", 1}, {"04000.", 1}, {"4.001", 1}};
  for (const Case& c : cases) EXPECT_EQ(c.result, CheckEmvVersion(EMV_MODULE_TRANSACTION, c.version)) << c.version;
  // Each module has its own stored version. Here 05.010 is older than 05.100, so the digits behind
  // the point must be compared in full.
  std::memcpy(obj().emv_select_version, "05.010", 6);
  EXPECT_EQ(1, CheckEmvVersion(EMV_MODULE_SELECTION, "05.100"));
}

TEST_F(IccRecordTest, CardAnswerToSelectGivesOneEntry) {
  // Object 6F holds 84 with the seven bytes of the AID, eleven bytes in all. That is the length
  // kept in smc_card_answer, while the return value is the number of entries.
  const std::vector<uint8_t> answer = {0x6F, 0x09, 0x84, 0x07, 0xA0, 0x00, 0x00, 0x00, 0x03, 0x10, 0x10};
  amgAid_t entry{};
  EXPECT_EQ(1, gma_selection_parse(answer.data(), static_cast<int>(answer.size()), &entry));
  EXPECT_EQ(7, entry.aidLength);
  EXPECT_EQ(1, entry.aidAppSelIndicator);
  EXPECT_EQ(11, obj().smc_card_answer.Length_Data);
  // The answer is well formed but holds 88 in place of 84, so there is no name to make an entry
  // from.
  const std::vector<uint8_t> no_df = {0x6F, 0x03, 0x88, 0x01, 0x01};
  EXPECT_EQ(-32838, gma_selection_parse(no_df.data(), 5, &entry));
  // Refused with a code of its own for the size, not with the one for a missing name, although 261
  // zero bytes hold no name either.
  const std::vector<uint8_t> big(261, 0);
  EXPECT_EQ(-32839, gma_selection_parse(big.data(), 261, &entry));
}

}  // namespace
