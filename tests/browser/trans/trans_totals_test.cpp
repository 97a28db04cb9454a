// The confirm step: totals and the stored record.
#include "tests/browser/trans/trans_fixture.h"

namespace {

using namespace http_test;

using TransTotalsTest = TransTest;

TEST_F(TransTotalsTest, AuthorisedTransactionsOfOneTypeAndCurrencyShareATotal) {
  authorised("01", "978", 500);
  authorised("01", "978", 500);
  // The 13 bytes are the type "01", the currency "978", a count of 2 and an amount of 500 + 500 =
  // 1000 (0x03E8), both as four bytes, lowest first.
  EXPECT_EQ((Bytes{0x30, 0x31, 0x39, 0x37, 0x38, 0x02, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00}), storage());
  EXPECT_EQ(2, read_int(scope, "transaction.recon.txncount"));
  // A field matches what a total keeps of a text, its first two or three
  // characters: "0" is not "01", but "010000" is, and "9780" is "978".
  authorised("0", "978", 1);
  authorised("010000", "9780", 2);
  const Bytes s = storage();
  ASSERT_EQ(2 * TRANS_TOTAL_SIZE, s.size());
  // The "010000"/"9780" transaction joined the first total: the count goes from 2 to 3 and the
  // amount from 1000 to 1002 (0x03EA).
  EXPECT_EQ((Bytes{0x30, 0x31, 0x39, 0x37, 0x38, 0x03, 0x00, 0x00, 0x00, 0xEA, 0x03, 0x00, 0x00}),
            Bytes(s.begin(), s.begin() + 13));
  // A type of one character is filled up with a zero byte, which keeps "0" apart from "01" and
  // gives it a total of its own.
  EXPECT_EQ((Bytes{0x30, 0x00, 0x39, 0x37, 0x38, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}),
            Bytes(s.begin() + 13, s.end()));
  EXPECT_EQ(4, read_int(scope, "transaction.recon.txncount"));
  // Each authorised transaction is one record.
  EXPECT_EQ(4u, records(file("SRV1")).size());
}

TEST_F(TransTotalsTest, ADamagedStorageIsRefusedAndNothingIsStored) {
  // Totals take 13 bytes each, so 14 bytes cannot be a whole number of them.
  set_storage(Bytes(14, 0x30));
  set_text("transaction.type", "01");
  set_text("transaction.currency", "978");
  EXPECT_EQ(TRANS_ERR_RECSTORE, txn_confirm(scope, TXN_CONF_AUTHORIZED));
  EXPECT_EQ(Bytes(14, 0x30), storage());
  EXPECT_FALSE(has_file("SRV1"));
}

TEST_F(TransTotalsTest, OtherOutcomesChangeNothing) {
  // All four run on the same scope, so a change left by one of them would show in the checks
  // below.
  for (txn_conf_types status : {TXN_CONF_CANCELED, TXN_CONF_FAILED, TXN_CONF_DECLINED, TXN_CONF_UNKN})
    EXPECT_EQ(0, txn_confirm(scope, status));
  EXPECT_TRUE(storage().empty());
  EXPECT_EQ(0, read_int(scope, "transaction.recon.txncount"));
  EXPECT_FALSE(has_file("SRV1"));
}

TEST_F(TransTotalsTest, ARecordNeedsEveryVariable) {
  ASSERT_EQ(0, VarlibRemoveScope("SRV1"));
  scope = scope_of("SRV1");
  // Only the id is declared again, so saving the record finds its other variables missing.
  ASSERT_EQ(0, declare_int(scope, "transaction.id", 3));
  EXPECT_EQ(TRANS_ERR_POSTID, TransRecSaveTrans(scope));
  EXPECT_FALSE(has_file("SRV1"));
}

}  // namespace
