// The hot-card list: documents merged into the stored sorted list, or
// replacing it, a block of records at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/cfgm/cfgm_hcl.h"
#include "tests/browser/cfgm/cfgm_cards_fixture.h"

namespace {

// Ascending, which the stored list's order relies on; they differ in the last digit alone.
const std::string P = "4000000000000000001", Q = "4000000000000000002", R = "4000000000000000003";

class HotCards : public CardTables {
 protected:
  // A record is 19 digits and a NUL, 20 bytes, with nothing between records.
  static Bytes records(const std::vector<std::string>& pans) {
    Bytes out;
    for (const std::string& pan : pans) {
      out.insert(out.end(), pan.begin(), pan.end());
      out.push_back(0);
    }
    return out;
  }
  // Writes the cards in the order given, so callers pass them sorted.
  void store(const std::vector<std::string>& pans) const { put(path("hcb"), records(pans)); }
  std::vector<std::string> stored() const {
    const Bytes hcb = table("hcb");
    std::vector<std::string> out;
    // A tail shorter than a record is passed over, so tests that care about the file's exact size
    // compare its bytes too.
    for (std::size_t at = 0; at + 20 <= hcb.size(); at += 20) out.push_back(text(hcb, at, 19));
    return out;
  }
};

// P and R are stored; the document deletes P and inserts Q, which has to land ahead of R.
TEST_F(HotCards, DeletionsAndInsertionsAreMergedInOrder) {
  store({P, R});
  ASSERT_EQ(0, apply(g_hcl_autoconfig, "hcl_delete_p_insert_q"));
  EXPECT_EQ((std::vector<std::string>{Q, R}), stored());
  EXPECT_EQ(records({Q, R}), table("hcb"));
  EXPECT_EQ(262145u, cfg_id(id.c_str(), cfgm_cfg::hcl));
  // The temporary list has become the final one and is gone.
  EXPECT_FALSE(exists(path("hct")));
}

TEST_F(HotCards, ClearingWithoutCardsLeavesAnEmptyList) {
  store({P, R});
  ASSERT_EQ(0, apply(g_hcl_autoconfig, "hcl_clear_empty"));
  // table() is empty for a missing file too, so the file's existence is checked on its own.
  EXPECT_TRUE(exists(path("hcb")));
  EXPECT_TRUE(table("hcb").empty());
}

TEST_F(HotCards, AMissingListCountsAsEmptyAndAnAbsentDeletionChangesNothing) {
  // No list is stored yet: the merge starts from nothing, and the deletion of P finds no match.
  ASSERT_EQ(0, apply(g_hcl_autoconfig, "hcl_delete_p"));
  EXPECT_TRUE(table("hcb").empty());
  store({Q, R});
  ASSERT_EQ(0, apply(g_hcl_autoconfig, "hcl_delete_p"));
  EXPECT_EQ((std::vector<std::string>{Q, R}), stored());
}

// 1639 records of 20 bytes make 32780 bytes, the first count to pass 32768, as 1638 records end at
// 32760. Every card has to come through unchanged, including those at the end.
TEST_F(HotCards, ARecordsSecondBlockReachesTheOutput) {
  std::vector<std::string> pans;
  for (int i = 0; i < 1639; ++i) {
    // Counting up from a 19-digit number keeps each card at 19 digits and the list in order.
    std::string pan = std::to_string(1000000000000000000LL + i);
    pans.push_back(pan);
  }
  store(pans);
  ASSERT_EQ(0, apply(g_hcl_autoconfig, "hcl_merge_empty"));
  EXPECT_EQ(records(pans), table("hcb"));
}

TEST_F(HotCards, ACardInsertedTwiceStaysHotUntilDeletedTwice) {
  // The document's first occurrence wins: its later deletion is dropped.
  ASSERT_EQ(0, apply(g_hcl_autoconfig, "hcl_insert_p"));
  ASSERT_EQ(0, apply(g_hcl_autoconfig, "hcl_insert_p"));
  EXPECT_EQ((std::vector<std::string>{P, P}), stored());
  // One deletion takes away one record, so the second P remains.
  ASSERT_EQ(0, apply(g_hcl_autoconfig, "hcl_delete_p"));
  EXPECT_EQ(std::vector<std::string>{P}, stored());
}

// These documents are only parsed, never merged. A card number one digit short has its own code,
// -32119, while one digit too many is a text that is too long, -32302. A repeated attribute gives
// -32300 and a missing id -32310.
TEST_F(HotCards, RefusedDocuments) {
  const struct Case {
    const char* what;
    Bytes doc;
    int code;
  } cases[] = {
      {"a pan of 18", cfgm_test::doc("hcl_pan_18"), -32119},
      {"a pan of 20", cfgm_test::doc("hcl_pan_20"), -32302},
      {"an unknown operation", cfgm_test::doc("hcl_bad_operation"), -32308},
      {"clear true", cfgm_test::doc("hcl_clear_true"), -32308},
      // <hot_card_list_configuration id="1" clear="yes" clear="no"/>
      {"clear twice", bytes("03 01 04 00 92 17 03 '1' 00 0D 98 0D 8E 01"), -32300},
      // <hot_card_list_configuration id="1"><hot_card pan=... operation twice/></...>
      {"operation twice", bytes("03 01 04 00 D2 17 03 '1' 00 01 91 22 03 '4000000000000000001' 00 21 88 21 81 01 01"),
       -32300},
      {"no id", bytes("03 01 04 00 92 0D 98 01"), -32310},
  };
  for (const Case& c : cases) {
    Bytes d = c.doc;
    EXPECT_EQ(c.code, parse_response(d.data(), static_cast<uint32_t>(d.size()), g_hcl_autoconfig)) << c.what;
  }
}

TEST_F(HotCards, ADamagedListFailsTheMergeAndStaysAsItWas) {
  // 41 bytes are two records and one byte over, which cannot be a whole list.
  const Bytes damaged(41, '4');
  put(path("hcb"), damaged);
  Bytes d = cfgm_test::doc("hcl_delete_p");
  // Parsing alone succeeds and leaves its cards for merge_hotcards, which takes no argument. The
  // failure thus belongs to the merge, -32120; through the whole reply it arrives as -32118.
  ASSERT_EQ(0, parse_response(d.data(), static_cast<uint32_t>(d.size()), g_hcl_autoconfig));
  EXPECT_EQ(-32120, merge_hotcards());
  EXPECT_EQ(-32118, apply(g_hcl_autoconfig, "hcl_delete_p"));
  EXPECT_EQ(damaged, table("hcb"));
}

TEST_F(HotCards, RemovingTheServiceRemovesBothFiles) {
  store({P});
  // A temporary list, as an update that did not finish could leave.
  put(path("hct"), {1});
  ASSERT_EQ(0, g_hcl_autoconfig.remove(id.c_str()));
  EXPECT_FALSE(exists(path("hcb")));
  EXPECT_FALSE(exists(path("hct")));
}

}  // namespace
