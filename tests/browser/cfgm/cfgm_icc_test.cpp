// The chip-card tables: providers, applications and keys at their offsets,
// keys checked by their hash, the parser told before the id is written.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "tests/browser/cfgm/cfgm_cards_fixture.h"

namespace {

using IccTables = CardTables;

// One provider makes one record of 568 bytes, with its fields packed at fixed offsets and numbers
// low byte first. The checks walk the record from front to back, so a field of the wrong size
// shifts the ones behind it.
TEST_F(IccTables, AProviderRecordHoldsEveryField) {
  ASSERT_EQ(0, apply(g_icc_autoconfig, "icc_full"));
  const Bytes icb = table("icb");
  ASSERT_EQ(568u, icb.size());
  EXPECT_EQ(1, i16(icb, 0));
  EXPECT_EQ(100u, zuk::le::read32(icb, 2));
  EXPECT_EQ(50u, zuk::le::read32(icb, 6));
  // The TACs are 5 bytes each, like the TVR.
  EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), Bytes(icb.begin() + 10, icb.begin() + 25));
  // A count comes before the data: 3, then three bytes. This list and the next each take 253
  // bytes, from 25 to 278 and on to 531, however few are used.
  EXPECT_EQ((Bytes{3, 0x9F, 0x02, 0x06}), Bytes(icb.begin() + 25, icb.begin() + 29));
  EXPECT_EQ((Bytes{3, 0x9F, 0x37, 0x04}), Bytes(icb.begin() + 278, icb.begin() + 282));
  EXPECT_EQ((Bytes{20, 80}), Bytes(icb.begin() + 531, icb.begin() + 533));
  EXPECT_EQ(250, i16(icb, 533));
  EXPECT_EQ(978, i16(icb, 535));
  // Fifteen characters up to 551; the acquirer's BCD, least significant
  // pair first, follows directly.
  EXPECT_EQ("123456789012345", text(icb, 537, 15));
  // Six digits of BCD fill three bytes, 56 34 12. Three zeros pad the field to six, and the last
  // byte is the count of bytes used, 3.
  EXPECT_EQ((Bytes{0x56, 0x34, 0x12, 0, 0, 0, 3}), Bytes(icb.begin() + 552, icb.begin() + 559));
  EXPECT_EQ((Bytes{0x11, 0x54, 0x02, 0x78, 0x09, 0x03, 0, 0, 0}), Bytes(icb.begin() + 559, icb.end()));
}

// One application makes a record of 48 bytes, low byte first like the provider's.
TEST_F(IccTables, AnApplicationRecordHoldsEveryField) {
  ASSERT_EQ(0, apply(g_icc_autoconfig, "icc_full"));
  const Bytes iab = table("iab");
  ASSERT_EQ(48u, iab.size());
  EXPECT_EQ(7, i16(iab, 0));
  EXPECT_EQ(1, i16(iab, 2));
  EXPECT_EQ(1, iab[4]);
  EXPECT_EQ(140, i16(iab, 5));
  // Byte 7 counts the seven bytes that follow it.
  EXPECT_EQ((Bytes{7, 0xA0, 0, 0, 0, 3, 0x10, 0x10}), Bytes(iab.begin() + 7, iab.begin() + 15));
  EXPECT_EQ(0, iab[24]);  // an empty TRMD
  EXPECT_EQ((Bytes{1, 0}), Bytes(iab.begin() + 33, iab.begin() + 35));
  // Capabilities 3 bytes (9F33), type 1 (9F35), additional 5 (9F40).
  EXPECT_EQ((Bytes{0xE0, 0xF8, 0xE8, 3, 0x22, 0x60, 0, 0, 0, 1, 5, 0, 0}), Bytes(iab.begin() + 35, iab.end()));
}

// A key's record is 312 bytes: index at 0, RID at 1, the modulus's length at 6 and its bytes from
// 7, the exponent's length at 255 and its bytes from 256, the hash at 288 and the key's number at
// 308.
TEST_F(IccTables, KeysAreCheckedByTheirHashAndAFailingOneIsLeftOut) {
  ASSERT_EQ(0, apply(g_icc_autoconfig, "icc_full"));
  const Bytes ikb = table("ikb");
  // Two records: key 5 fails its hash and is left out without failing the document, so key 6
  // follows key 4 directly.
  ASSERT_EQ(2u * 312, ikb.size());
  EXPECT_EQ(9, ikb[0]);
  EXPECT_EQ((Bytes{0xA0, 0, 0, 0, 3}), Bytes(ikb.begin() + 1, ikb.begin() + 6));
  EXPECT_EQ(16, ikb[6]);
  EXPECT_EQ(1, ikb[7]);
  EXPECT_EQ(1, ikb[255]);
  EXPECT_EQ(3, ikb[256]);
  EXPECT_EQ(4, i16(ikb, 308));
  // The stored hash is SHA-1 over RID, index, modulus and exponent.
  Bytes data(ikb.begin() + 1, ikb.begin() + 6);
  data.push_back(ikb[0]);
  // Just the 16 bytes in use are hashed, not the rest of the modulus's field; the same goes for
  // the exponent.
  data.insert(data.end(), ikb.begin() + 7, ikb.begin() + 7 + ikb[6]);
  data.insert(data.end(), ikb.begin() + 256, ikb.begin() + 256 + ikb[255]);
  Bytes digest(SHA_DIGEST_LENGTH);
  SHA1(data.data(), data.size(), digest.data());
  EXPECT_EQ(digest, Bytes(ikb.begin() + 288, ikb.begin() + 308));
  // The key without a hash is kept unchecked, its hash all zeros.
  EXPECT_EQ(6, i16(ikb, 312 + 308));
  EXPECT_EQ(Bytes(20, 0), Bytes(ikb.begin() + 312 + 288, ikb.begin() + 312 + 308));
  EXPECT_TRUE(traced_with("Incorrect RSA Key of ICC config: key = 5"));
}

// Parsed only. A TAC of the wrong length gives -32307, an element out of place -32314, a missing
// required attribute -32310 and a hash of 19 bytes -32315.
TEST_F(IccTables, RefusedDocuments) {
  const struct Case {
    const char* doc;
    int code;
  } cases[] = {
      {"icc_tac_short", -32307},
      {"icc_kern_app_lev", -32314},
      {"icc_app_missing_attr", -32310},
      {"icc_hash_19", -32315},
  };
  for (const Case& c : cases) EXPECT_EQ(c.code, parse(g_icc_autoconfig, c.doc)) << c.doc;
}

// Unlike an application, which is refused with -32310, a provider with attributes missing is
// accepted and its record written.
TEST_F(IccTables, ProviderAttributesAreNotRequired) {
  ASSERT_EQ(0, apply(g_icc_autoconfig, "icc_provider_attrs_unchecked"));
  EXPECT_EQ(2, i16(table("icb"), 0));
}

// 65535 is 16 bits all set; a document without an id still records a value other than the initial
// 0.
TEST_F(IccTables, ADocumentWithoutIdRecords65535) {
  ASSERT_EQ(0, apply(g_icc_autoconfig, "icc_no_id"));
  EXPECT_EQ(65535u, cfg_id(id.c_str(), cfgm_cfg::icc));
}

TEST_F(IccTables, AFailingParserInitIsReturnedBeforeAnyIdIsWritten) {
  parser_answer = -5;
  EXPECT_NE(0, apply(g_icc_autoconfig, "icc_full"));
  EXPECT_EQ(std::vector<std::string>{"icc_emv:init"}, parser_calls);
  // Neither the service's record nor the variable has an id, so the failed configuration does not
  // count as applied.
  EXPECT_EQ(0u, cfg_id(id.c_str(), cfgm_cfg::icc));
  EXPECT_EQ(nullptr, VarlibLookup(*VarlibGetScope(nullptr), "cfgm.icc_id"));
}

TEST_F(IccTables, RemovingTheServiceRemovesEveryFile) {
  ASSERT_EQ(0, apply(g_icc_autoconfig, "icc_full"));
  // The temporary files are put there by hand, so that the removal has all six names to delete.
  for (const char* name : {"ict", "iat", "ikt"}) put(path(name), {1});
  ASSERT_EQ(0, g_icc_autoconfig.remove(id.c_str()));
  for (const char* name : {"icb", "ict", "iab", "iat", "ikb", "ikt"}) EXPECT_FALSE(exists(path(name))) << name;
}

}  // namespace
