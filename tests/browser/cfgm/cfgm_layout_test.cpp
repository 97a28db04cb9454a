// Each card-table record through its encoder and decoder: a row comes back
// whole, and a record the writer could have made comes back byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <numeric>
#include <span>
#include <vector>

#include "browser/cfgm/cfgm_hcl_record.h"
#include "browser/cfgm/cfgm_icc_layout.h"
#include "browser/cfgm/cfgm_mag_layout.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the fixed-size card-table records in both directions, comparing raw bytes as well as
// decoded fields. The encoder gets a buffer of exactly Size bytes prefilled with 0xEE, so a
// padding byte it forgets to write shows up as 0xEE instead of passing for zero. The magnetic-card
// and hot-card tests go from row to bytes and back; the chip-card tests start from bytes and go
// the other way round. The byte positions are written out as numbers, so a symmetrical mistake in
// encoder and decoder still fails. The tests share no state.
template <std::size_t Size, typename Row>
Bytes encoded(const Row& row, void (*encode)(const Row&, std::span<uint8_t, Size>)) {
  Bytes out(Size, 0xEE);
  encode(row, std::span<uint8_t, Size>(out.data(), Size));
  return out;
}

// A negative key and a two-byte ttlKey with unequal halves make sign and byte order visible in the
// encoded row.
iin_row sample_iin() {
  iin_row r;
  r.key = -2;
  r.ttlKey = 0x1234;
  r.rangeExpiry = 2143238400u;
  r.cardSchemeKey = 7;
  // Both bounds are bare digits: the copy takes CFGM_IIN_DIGITS characters and leaves the
  // literal's terminator behind.
  std::memcpy(r.rangeMin.data(), "4000000000000000000", CFGM_IIN_DIGITS);
  std::memcpy(r.rangeMax.data(), "4999999999999999999", CFGM_IIN_DIGITS);
  r.active = 1;
  return r;
}

TEST(CardLayout, IinRowComesBackAndFillsItsPlaces) {
  const iin_row row = sample_iin();
  const Bytes b = encoded(row, cfgm_iin_serialize);
  ASSERT_EQ(52u, b.size());
  // Numbers are little-endian: -2 becomes FE FF, 0x1234 becomes 34 12, and 2143238400, which is
  // 0x7FBF3900, becomes 00 39 BF 7F.
  EXPECT_EQ((Bytes{0xFE, 0xFF, 0x34, 0x12, 0x00, 0x39, 0xBF, 0x7F, 7, 0}), Bytes(b.begin(), b.begin() + 10));
  EXPECT_EQ('4', b[10]);
  // The bounds follow each other without a gap: rangeMin fills bytes 10 to 28 and rangeMax 29 to
  // 47, so this is the last digit of the upper bound.
  EXPECT_EQ('9', b[47]);
  // The active flag takes one byte and three zero bytes fill the record up to 52.
  EXPECT_EQ((Bytes{1, 0, 0, 0}), Bytes(b.begin() + 48, b.end()));
  const iin_row back = cfgm_iin_deserialize(std::span<const uint8_t, CFGM_IIN_RECORD>(b.data(), CFGM_IIN_RECORD));
  EXPECT_EQ(row.key, back.key);
  EXPECT_EQ(row.ttlKey, back.ttlKey);
  EXPECT_EQ(row.rangeExpiry, back.rangeExpiry);
  EXPECT_EQ(row.cardSchemeKey, back.cardSchemeKey);
  EXPECT_EQ(row.rangeMin, back.rangeMin);
  EXPECT_EQ(row.rangeMax, back.rangeMax);
  EXPECT_EQ(row.active, back.active);
}

TEST(CardLayout, TtlRowComesBackWithEveryByteInItsPlace) {
  ttl_row row;
  row.key = 3;
  // The longest name that fits: it fills bytes 2 to 33 and leaves byte 34 for its terminator.
  row.name = std::string(32, 'N');
  row.pan = "12345678901234567890";  // twenty digits: no terminator
  // Gives each one-byte field its own value, so two fields swapped in the layout cannot cancel
  // out.
  for (uint8_t i = 0; i < TTL_BYTE_COUNT; ++i) row.*CFGM_TTL_BYTE_FIELDS[i] = static_cast<uint8_t>(10 + i);
  const Bytes b = encoded(row, cfgm_ttl_serialize);
  ASSERT_EQ(78u, b.size());
  EXPECT_EQ(0, b[34]);  // the name's terminator
  EXPECT_EQ('1', b[35]);
  // The twentieth digit sits directly before the one-byte fields at 55. The decoder therefore has
  // to stop at the field's width, as there is no zero to stop at.
  EXPECT_EQ('0', b[54]);
  for (uint8_t i = 0; i < TTL_BYTE_COUNT; ++i) EXPECT_EQ(10 + i, b[55u + i]) << int{i};
  EXPECT_EQ((Bytes{0, 0, 0}), Bytes(b.begin() + 75, b.end()));
  const ttl_row back = cfgm_ttl_deserialize(std::span<const uint8_t, CFGM_TTL_RECORD>(b.data(), CFGM_TTL_RECORD));
  EXPECT_EQ(row.key, back.key);
  EXPECT_EQ(row.name, back.name);
  EXPECT_EQ(row.pan, back.pan);
  for (uint8_t i = 0; i < TTL_BYTE_COUNT; ++i) EXPECT_EQ(row.*CFGM_TTL_BYTE_FIELDS[i], back.*CFGM_TTL_BYTE_FIELDS[i]);
  // Texts longer than their fields are cut, never run into the next one.
  row.name = std::string(40, 'L');
  // Forty letters keep their first 32, and byte 34 is still the terminator.
  const Bytes cut = encoded(row, cfgm_ttl_serialize);
  EXPECT_EQ(0, cut[34]);
  EXPECT_EQ(std::string(32, 'L'),
            cfgm_ttl_deserialize(std::span<const uint8_t, CFGM_TTL_RECORD>(cut.data(), CFGM_TTL_RECORD)).name);
}

TEST(CardLayout, CardSchemeRowComesBack) {
  // The name has exactly 16 characters, so it fills bytes 10 to 25 with no terminator; the two
  // zeros checked at 26 are padding.
  const card_scheme_row row{-5, true, 0x01020304u, true, "SIXTEEN CHARS AB"};
  const Bytes b = encoded(row, cfgm_card_scheme_serialize);
  ASSERT_EQ(28u, b.size());
  // The flags are two bytes wide each, which puts the floor limit at offset 4 and the name at
  // offset 10.
  EXPECT_EQ((Bytes{0xFB, 0xFF, 1, 0, 4, 3, 2, 1, 1, 0, 'S'}), Bytes(b.begin(), b.begin() + 11));
  EXPECT_EQ((Bytes{0, 0}), Bytes(b.begin() + 26, b.end()));
  // The span has a fixed extent, so the length passed must equal it; the size assertion above has
  // to come first.
  const card_scheme_row back =
      cfgm_card_scheme_deserialize(std::span<const uint8_t, CFGM_CARD_SCHEME_RECORD>(b.data(), b.size()));
  EXPECT_EQ(row.key, back.key);
  EXPECT_EQ(row.active, back.active);
  EXPECT_EQ(row.floor_limit, back.floor_limit);
  EXPECT_EQ(row.key_allowed, back.key_allowed);
  EXPECT_EQ(row.name, back.name);
}

TEST(CardLayout, VerdictRowComesBack) {
  const Bytes b = encoded(verdict_row{5, 4}, cfgm_verdict_serialize);
  // Two 32-bit little-endian numbers, the check first and its verdict second, with no padding.
  EXPECT_EQ((Bytes{5, 0, 0, 0, 4, 0, 0, 0}), b);
  const verdict_row back = cfgm_verdict_deserialize(std::span<const uint8_t, CFGM_VERDICT_RECORD>(b.data(), 8));
  EXPECT_EQ(5u, back.check);
  EXPECT_EQ(4u, back.verdict);
}

TEST(CardLayout, HotCardRecordComesBack) {
  hcl_pan pan;
  std::memcpy(pan.data(), "0004111111111111111", HCL_PAN_SIZE);
  const Bytes b = encoded(pan, cfgm_hcl_serialize);
  ASSERT_EQ(20u, b.size());
  // The 19 digits are followed by one zero byte that is not part of the hcl_pan.
  EXPECT_EQ(0, b[19]);
  const std::span<const uint8_t, HCL_RECORD_SIZE> record(b.data(), HCL_RECORD_SIZE);
  EXPECT_EQ(pan, cfgm_hcl_deserialize(record));
  EXPECT_EQ(0, cfgm_hcl_compare(pan, record));
  hcl_pan lower = pan;
  // Turns 0004... into 0003..., so the number sorts before the record and the comparison must be
  // negative. A caller searching a sorted list relies on this sign.
  lower[3] = '3';
  EXPECT_LT(cfgm_hcl_compare(lower, record), 0);
}

// A chip-card record of distinct bytes through decoder and encoder.
template <typename Record, std::size_t Size>
void expect_bytes_come_back(Record (*decode)(std::span<const uint8_t, Size>),
                            void (*encode)(const Record&, std::span<uint8_t, Size>)) {
  Bytes in(Size);
  // The counter is a byte: after 255 it wraps to 0, so a record longer than that repeats its
  // values at a distance of 256.
  std::iota(in.begin(), in.end(), uint8_t{1});
  const Record row = decode(std::span<const uint8_t, Size>(in.data(), Size));
  // Equality over the full length means that padding and unused bytes must be carried through too,
  // not only the fields with a meaning.
  EXPECT_EQ(in, encoded(row, encode));
}

// Record and Size are deduced from each pair of functions, so a decoder and an encoder that
// disagree on the type or the length do not compile.
TEST(CardLayout, ChipCardRecordsComeBackByteForByte) {
  expect_bytes_come_back(cfgm_application_deserialize, cfgm_application_serialize);
  expect_bytes_come_back(cfgm_provider_deserialize, cfgm_provider_serialize);
  expect_bytes_come_back(cfgm_rsa_key_deserialize, cfgm_rsa_key_serialize);
}

// The round trip above would also pass if two fields had changed places. Here single bytes are set
// in zeroed records and read back by field name, which pins the offsets.
TEST(CardLayout, ChipCardFieldsSitWhereTheTablesAreRead) {
  Bytes b(CFGM_PROVIDER_RECORD);
  b[0] = 0x34;
  b[1] = 0x12;
  b[2] = 100;
  std::memcpy(b.data() + 537, "123456789012345", 15);
  b[558] = 3;
  const emv_card_provider p = cfgm_provider_deserialize(std::span<const uint8_t, CFGM_PROVIDER_RECORD>(b.data(), b.size()));
  EXPECT_EQ(0x1234, rec_u16(p.key));
  // The floor limit starts at offset 2, directly behind the two-byte key, with no alignment gap;
  // bytes 3 to 5 are zero, so the value is 100.
  EXPECT_EQ(100u, rec_u32(p.floor_limit));
  EXPECT_EQ(0, std::memcmp(p.merchant_id, "123456789012345", 15));
  EXPECT_EQ(3, p.acquirer_id_length);

  Bytes a(CFGM_APPLICATION_RECORD);
  a[7] = 5;
  a[8] = 0xA0;
  a[34] = 1;
  a[45] = 2;
  const emv_card_appl app =
      cfgm_application_deserialize(std::span<const uint8_t, CFGM_APPLICATION_RECORD>(a.data(), a.size()));
  // The length byte at 7 comes directly before the identifier it measures.
  EXPECT_EQ(5, app.aid_length);
  EXPECT_EQ(0xA0, app.aid[0]);
  EXPECT_EQ(1, app.selection_appli_flag);
  EXPECT_EQ(2, app.add_term_caps_length);

  Bytes k(CFGM_RSA_KEY_RECORD);
  k[0] = 9;
  k[1] = 0xA0;
  k[308] = 6;
  const emv_rsa_key key = cfgm_rsa_key_deserialize(std::span<const uint8_t, CFGM_RSA_KEY_RECORD>(k.data(), k.size()));
  EXPECT_EQ(9, key.check.KeyIndicator);
  EXPECT_EQ(0xA0, key.check.Rid[0]);
  // The key number stands at offset 308, behind the checked part that begins the record; 6 is its
  // low byte.
  EXPECT_EQ(6, rec_u16(key.key));
}

}  // namespace
