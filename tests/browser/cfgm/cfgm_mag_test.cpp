// The magnetic-card tables: IIN ranges divided into disjoint rows, track
// layouts, card schemes and verdicts at their offsets, the kept document.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/browser/cfgm/cfgm_cards_fixture.h"

namespace {

// Applies magnetic-card documents to a service and reads the resulting tables back as raw bytes. A
// document is kept whole as "mb" and spread over four tables of fixed-size rows: "mib" for IIN
// ranges (52 bytes), "mtb" for track layouts (78), "mcb" for card schemes (28) and "mrb" for
// verdicts (8). Tests that call apply() see what reaches the files, while those that call parse()
// see the parser's own error code and trace. ranges() reduces "mib" to its bounds, the part that
// dividing nested ranges changes.
class MagTables : public CardTables {
 protected:
  // The ranges of "mib" as min..max pairs.
  std::vector<std::pair<std::string, std::string>> ranges() const {
    // The lower bound starts at byte 10 of a row and the upper at 29, 19 digits each; a tail
    // shorter than a row is ignored.
    const Bytes mib = table("mib");
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t at = 0; at + 52 <= mib.size(); at += 52) out.emplace_back(text(mib, at + 10, 19), text(mib, at + 29, 19));
    return out;
  }
};

using Ranges = std::vector<std::pair<std::string, std::string>>;

TEST_F(MagTables, RangesAreDividedSoThatEveryNumberFallsInOneRow) {
  const struct Case {
    const char* doc;
    Ranges rows;
  } cases[] = {
      {"mag_iin_one", {{"4000000000000000000", "4999999999999999999"}}},
      {"mag_full",
       {{"4000000000000000000", "4499999999999999999"},
        {"4500000000000000000", "4599999999999999999"},
        {"4600000000000000000", "4999999999999999999"}}},
      {"mag_iin_inner_first",
       {{"4000000000000000000", "4499999999999999999"},
        {"4500000000000000000", "4599999999999999999"},
        {"4600000000000000000", "4999999999999999999"}}},
      {"mag_iin_nested_min",
       {{"4000000000000000000", "4099999999999999999"}, {"4100000000000000000", "4999999999999999999"}}},
      {"mag_iin_no_max", {{"4000000000000000000", "4999999999999999999"}}},
      {"mag_iin_expired", {{"5000000000000000000", "5999999999999999999"}}},
  };
  // Each document replaces the tables of the one before, so no rows may be left over from the
  // previous case.
  for (const Case& c : cases) {
    ASSERT_EQ(0, apply(g_mag_autoconfig, c.doc)) << c.doc;
    EXPECT_EQ(c.rows, ranges()) << c.doc;
  }
}

TEST_F(MagTables, TheRowsKeepTheirFieldsAndTheInnerRangeItsKey) {
  ASSERT_EQ(0, apply(g_mag_autoconfig, "mag_full"));
  const Bytes mib = table("mib");
  ASSERT_EQ(3u * 52, mib.size());
  // Both pieces of the outer range carry key 1 and the inner one key 2, so a card number in the
  // overlap finds the more specific row.
  EXPECT_EQ((std::vector<int16_t>{1, 2, 1}), (std::vector<int16_t>{i16(mib, 0), i16(mib, 52), i16(mib, 104)}));
  EXPECT_EQ(2, i16(mib, 2));
  EXPECT_EQ(2143238400u, zuk::le::read32(mib, 4));  // 2037-12-01 00:00, in seconds
  // The second row belongs to the inner range and has its own expiry of 0, not the outer range's
  // date.
  EXPECT_EQ(0u, zuk::le::read32(mib, 52 + 4));
  EXPECT_EQ(3, i16(mib, 8));
  EXPECT_EQ(1, mib[48]);
  EXPECT_EQ(Bytes(3, 0), Bytes(mib.begin() + 49, mib.begin() + 52));
}

// Two ranges with identical bounds cannot be nested, so one has to give way. The later row, key 2,
// replaces key 1 if it is active; otherwise the earlier row stays.
TEST_F(MagTables, SameBoundsKeepOneRowTheLaterOnlyWhenActive) {
  ASSERT_EQ(0, apply(g_mag_autoconfig, "mag_iin_same_bounds"));
  Bytes mib = table("mib");
  ASSERT_EQ(52u, mib.size());
  EXPECT_EQ(2, i16(mib, 0));
  ASSERT_EQ(0, apply(g_mag_autoconfig, "mag_iin_same_bounds_inactive"));
  mib = table("mib");
  ASSERT_EQ(52u, mib.size());
  EXPECT_EQ(1, i16(mib, 0));
}

TEST_F(MagTables, TrackLayoutsSchemesAndVerdictsAtTheirOffsets) {
  ASSERT_EQ(0, apply(g_mag_autoconfig, "mag_full"));
  const Bytes mtb = table("mtb");
  ASSERT_EQ(2u * 78, mtb.size());
  EXPECT_EQ(5, i16(mtb, 0));
  // The length is passed explicitly, so that the zero behind the text is compared as well; the
  // name starts at 2 and the number at 35.
  EXPECT_EQ(std::string("visa\0", 5), text(mtb, 2, 5));
  EXPECT_EQ(std::string("1619\0", 5), text(mtb, 35, 5));
  // The one-byte fields begin at 55, directly after the twenty places of the number; the checks at
  // 69 and 74 reach to the last of them.
  EXPECT_EQ((Bytes{1, 20, 'N', 27, 0, 'C', 2}), Bytes(mtb.begin() + 55, mtb.begin() + 62));
  EXPECT_EQ(5, mtb[69]);
  EXPECT_EQ(7, mtb[74]);
  // Twenty digits fill the field; the next field follows directly.
  EXPECT_EQ("12345678901234567890", text(mtb, 78 + 35, 20));
  // The second row starts at 78, so its one-byte fields start at 78 + 55 = 133.
  EXPECT_EQ((Bytes{0, 1, 'R', 2, 0, 0}), Bytes(mtb.begin() + 78 + 55, mtb.begin() + 78 + 61));

  const Bytes mcb = table("mcb");
  ASSERT_EQ(28u, mcb.size());
  EXPECT_EQ(3, i16(mcb, 0));
  EXPECT_EQ(1, i16(mcb, 2));
  // Little-endian at offset 4, behind the two-byte key and the two-byte active flag; the
  // key-allowed flag follows at 8.
  EXPECT_EQ(5000u, zuk::le::read32(mcb, 4));
  EXPECT_EQ(0, i16(mcb, 8));
  EXPECT_EQ(std::string("debit\0", 6), text(mcb, 10, 6));

  const Bytes mrb = table("mrb");
  ASSERT_EQ(5u * 8, mrb.size());
  std::vector<std::pair<uint32_t, uint32_t>> verdicts;
  // Each row is a check number and its verdict, four bytes each.
  for (std::size_t at = 0; at < mrb.size(); at += 8) verdicts.emplace_back(zuk::le::read32(mrb, at), zuk::le::read32(mrb, at + 4));
  EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{1, 2}, {2, 1}, {3, 4}, {4, 2}, {5, 1}}), verdicts);
}

// parse() hands out the parser's specific code. Through apply() the caller would see -32103
// instead, as for the overlap document further down.
TEST_F(MagTables, RefusedDocuments) {
  const struct Case {
    const char* doc;
    int code;
  } cases[] = {
      {"mag_iin_overlap", -32123},  {"mag_iin_min_above_max", -32123}, {"mag_iin_20_digits", -32302},
      {"mag_iin_letters", -32307},  {"mag_ttl_lcr", -32308},           {"mag_ttl_inl", -32308},
      {"mag_ttl_pvvl", -32308},     {"mag_ttl_edf", -32308},           {"mag_ttl_sdf", -32308},
      {"mag_ttl_pan_odd", -32308},  {"mag_ttl_pan_21", -32302},        {"mag_verdict_bad_check", -32308},
  };
  for (const Case& c : cases) EXPECT_EQ(c.code, parse(g_mag_autoconfig, c.doc)) << c.doc;
}

// Among thousands of ranges the operator finds the two that overlap: the
// trace names both, with their keys and bounds, not the range around them.
TEST_F(MagTables, AnOverlapIsTracedWithBothRows) {
  const struct Case {
    const char* doc;
    const char* line;
  } cases[] = {
      {"mag_iin_overlap",
       "Incorrect IIN range: key = 1 (4000000000000000000..4599999999999999999) overlaps key = 2 "
       "(4300000000000000000..4999999999999999999)"},
      {"mag_iin_overlap_nested",
       "Incorrect IIN range: key = 2 (4100000000000000000..4299999999999999999) overlaps key = 3 "
       "(4200000000000000000..4399999999999999999)"},
  };
  for (const Case& c : cases) {
    // Cleared for each document, or a line from the previous one could satisfy the check.
    traced.clear();
    EXPECT_EQ(-32123, parse(g_mag_autoconfig, c.doc)) << c.doc;
    EXPECT_TRUE(traced_with(c.line)) << c.doc;
  }
}

TEST_F(MagTables, AFailedDocumentLeavesTheTablesAsTheyWere) {
  ASSERT_EQ(0, apply(g_mag_autoconfig, "mag_iin_one"));
  const Bytes before = table("mib");
  EXPECT_EQ(-32103, apply(g_mag_autoconfig, "mag_iin_overlap"));
  EXPECT_EQ(before, table("mib"));
  // New rows are written to "mit" first and the failed attempt removes it, which is why "mib"
  // still holds the old rows.
  EXPECT_FALSE(exists(path("mit")));
}

TEST_F(MagTables, TheWholeDocumentIsKeptAndAFailedCopyIsDropped) {
  ASSERT_EQ(0, apply(g_mag_autoconfig, "mag_full"));
  EXPECT_EQ(cfgm_test::doc("mag_full"), table("mb"));
  // 131076 is 2 * 65536 + 4: id 2, version 4.
  EXPECT_EQ(131076u, cfg_id(id.c_str(), cfgm_cfg::mag));
  // A directory in the copy's place: it cannot be written, and the tables
  // are applied all the same.
  ASSERT_EQ(0, FileOpFileRemove(path("mb").c_str()));
  // The kept file must be removed first, since a directory cannot take a name that is in use.
  ASSERT_EQ(0, FileOpFileMkDir(path("mb").c_str()));
  EXPECT_EQ(0, apply(g_mag_autoconfig, "mag_iin_one"));
  EXPECT_EQ(1u, ranges().size());
}

TEST_F(MagTables, RemovingTheServiceRemovesEveryFile) {
  ASSERT_EQ(0, apply(g_mag_autoconfig, "mag_full"));
  // Puts the temporary files in place by hand, as if an earlier attempt had been interrupted;
  // removal has to clear them along with the finished tables.
  for (const char* name : {"mit", "mtt", "mct", "mrt"}) put(path(name), {1});
  ASSERT_EQ(0, g_mag_autoconfig.remove(id.c_str()));
  for (const char* name : {"mb", "mib", "mit", "mtb", "mtt", "mcb", "mct", "mrb", "mrt"}) EXPECT_FALSE(exists(path(name))) << name;
}

}  // namespace
