// A power cut at every changing file call of an append (with its rotation)
// and of a send walk, a write torn after half its bytes or after each byte of
// the used size: after the restart each file reads whole and every record
// not yet sent whose append answered 0 is stored exactly once; an append
// answers 0 exactly when its record is kept. A confirm cut
// at every byte of each of its writes leaves totals that equal the records.
#include "tests/browser/trans/trans_day_fixture.h"

namespace {

using namespace http_test;
using zuk::terminal::fileop_cut_after;
using zuk::terminal::fileop_cut_clear;
using zuk::terminal::fileop_cut_happened;
using zuk::terminal::fileop_cut_length;
using zuk::terminal::kTearHalf;

// Bytes of a cut write that reach the disk: half of them, or the first one,
// two or three, which tears the four bytes of a used size in each place.
constexpr int kTears[] = {kTearHalf, 1, 2, 3};

class TransPowerCutTest : public TransPowerTest {
 protected:
  void SetUp() override {
    TransPowerTest::SetUp();
    // Every record file is taken.
    peer().replies[TRANS_RECON_URI] = file_taken_reply();
  }
};

TEST_F(TransPowerCutTest, AnAppendThatRotates) {
  std::vector<Bytes> full;
  for (int i = 0; TRANS_FILE_EMPTY + (full.size() + 1) * TRANS_RECORD_MAX <= TRANS_ROTATE_ABOVE; ++i)
    full.push_back(record(100 + i, 305 - 2));
  const Bytes last = record(7, 305);  // brings the file past its rotation
  for (const int tear : kTears) {
    for (int n = 0;; ++n) {
      SCOPED_TRACE(testing::Message() << "cut after " << n << ", torn at " << tear);
      empty_storage();
      put("SRV1", record_file(full, false));
      restart();
      fileop_cut_after(n, tear);
      const int rc = transrec_addtrans("SRV1", last);
      const bool cut = fileop_cut_happened();
      restart();
      std::vector<Bytes> all = stored();
      for (const Bytes& r : full) EXPECT_EQ(1, count(all, r));
      EXPECT_EQ(rc == 0 ? 1 : 0, count(all, last)) << rc;
      // Work goes on after the restart.
      const Bytes next = record(8);
      EXPECT_EQ(0, transrec_addtrans("SRV1", next));
      all = stored();
      EXPECT_EQ(1, count(all, next));
      for (const Bytes& r : full) EXPECT_EQ(1, count(all, r));
      if (!cut) break;
    }
  }
}

// The record is written where it goes and the used size after it: a cut at
// any write leaves the file as it was or with the whole record, the answer
// saying which, and nothing is copied (two changing calls, no scratch copy
// or backup).
TEST_F(TransPowerCutTest, AnAppendInPlace) {
  const std::vector<Bytes> before{record(1), record(2, 40)};
  const Bytes added = record(3, 250);
  for (const int tear : kTears) {
    for (int n = 0;; ++n) {
      SCOPED_TRACE(testing::Message() << "cut after " << n << ", torn at " << tear);
      empty_storage();
      put("SRV1", record_file(before, false));
      restart();
      fileop_cut_after(n, tear);
      const int rc = transrec_addtrans("SRV1", added);
      const bool cut = fileop_cut_happened();
      const int changes = zuk::terminal::fileop_changes();
      restart();
      EXPECT_EQ(std::vector<std::string>{"SRV1"}, names());
      const std::vector<Bytes> all = stored();
      const Bytes f = file("SRV1");
      std::vector<Bytes> expect = before;
      if (rc == 0) expect.push_back(added);
      EXPECT_EQ(expect, all);
      if (rc == 0) {
        EXPECT_EQ(expect.size(), before.size() + 1);
      }
      if (!cut) {
        EXPECT_EQ(0, rc);
        EXPECT_EQ(2, changes);
        EXPECT_EQ(record_file(expect, false), f);
        break;
      }
    }
  }
}

// The same on a file kept open by the append before: a cut at either write
// leaves the file as it was or with the whole record, the answer saying
// which, whether the power comes back with RAM lost (a restart) or kept (the
// write failed alone); after a failed write the next append finds the used
// size on the disk.
TEST_F(TransPowerCutTest, AnAppendOnAKeptFile) {
  const std::vector<Bytes> before{record(1), record(2, 40)};
  const Bytes first = record(3, 12);
  const Bytes added = record(4, 250);
  const Bytes next = record(5, 7);
  for (const bool restarted : {true, false}) {
    for (const int tear : kTears) {
      for (int n = 0;; ++n) {
        SCOPED_TRACE(testing::Message() << (restarted ? "restarted" : "not restarted") << ", cut after " << n
                                        << ", torn at " << tear);
        empty_storage();
        put("SRV1", record_file(before, false));
        restart();
        ASSERT_EQ(0, transrec_addtrans("SRV1", first));
        const uint32_t kept = used(file("SRV1"));
        zuk::terminal::fileop_cut_clear();
        fileop_cut_after(n, tear);
        const int rc = transrec_addtrans("SRV1", added);
        const bool cut = fileop_cut_happened();
        const int changes = zuk::terminal::fileop_changes();
        if (restarted)
          restart();
        else
          fileop_cut_clear();
        const std::vector<Bytes> all = stored();
        std::vector<Bytes> expect = before;
        expect.push_back(first);
        if (rc == 0) expect.push_back(added);
        EXPECT_EQ(expect, all);
        if (rc != 0) {
          EXPECT_EQ(kept, used(file("SRV1")));
        }
        ASSERT_EQ(0, transrec_addtrans("SRV1", next));
        expect.push_back(next);
        restart();
        EXPECT_EQ(std::vector<std::string>{"SRV1"}, names());
        EXPECT_EQ(expect, stored());
        if (!cut) {
          EXPECT_EQ(0, rc);
          EXPECT_EQ(2, changes);
          EXPECT_EQ(record_file(expect, false), file("SRV1"));
          break;
        }
      }
    }
  }
}

// The used size torn as a cut leaves it, after its first one, two or three
// bytes reached the disk (244 growing to 300 reads 44 after one): the
// append answers 0, since the next opening finds the records behind it and
// mends it, whether the power came back with RAM lost or the write failed
// alone, and whether the next append or the send walk opens it. Every
// record stored before is sent, the new one whole, and a later append lands
// behind it: nothing is written over.
TEST_F(TransPowerCutTest, ATornUsedSizeLosesNoRecord) {
  const std::vector<Bytes> before{record(1, 100), record(2, 105)};
  const Bytes added = record(3, 41);
  const Bytes next = record(4, 7);
  ASSERT_EQ(244u, used(record_file(before, false)));
  for (const int tear : {1, 2, 3}) {
    for (const bool restarted : {true, false}) {
      for (const bool append_first : {true, false}) {
        SCOPED_TRACE(testing::Message()
                     << "torn at " << tear << (restarted ? ", restarted" : ", not restarted")
                     << (append_first ? ", an append first" : ", sent first"));
        empty_storage();
        peer().requests.clear();
        put("SRV1", record_file(before, false));
        restart();
        fileop_cut_after(1, tear);  // the record is written whole, then its size torn
        // Short of the record (torn after one byte), the size cannot be
        // mended while the power is cut, but the next opening will; torn
        // after two or three bytes it is whole (244 and 300 differ in their
        // first two bytes only).
        EXPECT_EQ(0, transrec_addtrans("SRV1", added));
        EXPECT_EQ(tear == 1 ? 44u : 300u, used(file("SRV1")));
        if (restarted)
          restart();
        else
          fileop_cut_clear();
        std::vector<Bytes> expect = before;
        expect.push_back(added);
        if (append_first) {
          ASSERT_EQ(0, transrec_addtrans("SRV1", next));
          expect.push_back(next);
          EXPECT_EQ(record_file(expect, false), file("SRV1"));
        }
        ASSERT_EQ(0, TransRecStartRec("SRV1"));
        ASSERT_EQ(1u, peer().requests.size());
        EXPECT_TRUE(was_posted(document(record_file(expect, true))));
        EXPECT_TRUE(names().empty());
      }
    }
  }
}

// A confirm cut at every byte of each of its writes (the record, its used
// size, the totals with the transaction data), then a power-on that starts
// the store and the transactions again from their files: the totals equal
// the records whose ids lie in their range, the cut sale in both or in
// neither.
TEST_F(TransPowerCutTest, AConfirmCutAnywhereLeavesTotalsThatEqualTheRecords) {
  // A record of earlier days, below the range, is never counted.
  const Bytes earlier = record(90);
  struct Sale {
    int32_t id;
    const char* type;
    const char* currency;
    int32_t amount;
  };
  const auto confirm = [](const Sale& s) {
    set_int("transaction.id", s.id);
    set_int("transaction.recon.endid", s.id);
    set_text("transaction.type", s.type);
    set_text("transaction.currency", s.currency);
    set_int("transaction.amount", s.amount);
  };
  const auto state = [] { return std::pair{storage(), read_int(scope, "transaction.recon.txncount")}; };
  // A sale that makes a total of its own: the totals grow by one entry.
  const Sale cut_sale{103, "02", "840", 700};
  {
    empty_storage();
    ASSERT_EQ(0, transrec_addtrans("SRV1", earlier));
    set_storage({});
    set_int("transaction.recon.txncount", 0);
    set_int("transaction.recon.startid", 101);
    for (const Sale& s : {Sale{101, "01", "978", 1000}, Sale{102, "03", "978", 2003}}) {
      confirm(s);
      ASSERT_EQ(0, txn_confirm(scope, TXN_CONF_AUTHORIZED));
    }
    // The cut sale's data committed, as its new step commits them.
    confirm(cut_sale);
    ASSERT_EQ(0, VarlibCommitTxnData(scope));
    const auto before = state();
    save_files();
    restore_files();
    ASSERT_EQ(0, txn_confirm(scope, TXN_CONF_AUTHORIZED));
    const auto after = state();
    const Bytes added = records(file("SRV1")).back();
    ASSERT_NE(before, after);
    for (int n = 0;; ++n) {
      bool cut = false;
      for (uint32_t kept = 0;; ++kept) {
        SCOPED_TRACE(testing::Message() << "cut after " << n << ", " << kept << " bytes kept");
        restore_files();
        fileop_cut_after(n, static_cast<int>(kept));
        (void)txn_confirm(scope, TXN_CONF_AUTHORIZED);
        cut = fileop_cut_happened();
        const uint32_t length = fileop_cut_length();
        power_on();
        const std::vector<Bytes> all = stored();
        ASSERT_EQ(1, count(all, earlier));
        const int held = count(all, added);
        ASSERT_GE(1, held);
        EXPECT_EQ(held == 1 ? after : before, state());
        if (!cut || kept + 1 >= length) break;
      }
      if (!cut) break;
    }
  }
}

// A write refused once at each changing call of a confirm, the power on:
// the answer says what happened (0: the sale stored and counted, an error:
// neither), the totals agree with the records at once, and after one more
// sale the end of day sends a count equal to the records its walk sends.
TEST_F(TransPowerCutTest, AConfirmWithAWriteRefusedOnce) {
  const auto sale = [](int32_t id, int32_t amount) {
    set_int("transaction.id", id);
    set_int("transaction.recon.endid", id);
    set_text("transaction.type", "01");
    set_text("transaction.currency", "978");
    set_int("transaction.amount", amount);
    return txn_confirm(scope, TXN_CONF_AUTHORIZED);
  };
  // The totals' count and amount.
  const auto totals = [] {
    const Bytes s = storage();
    return std::pair{read_int(scope, "transaction.recon.txncount"),
                     s.size() == TRANS_TOTAL_SIZE ? int64_t{zuk::le::read32(s, 9)} : int64_t{0}};
  };
  // The day answered "failed", and each record file taken.
  peer().replies[TRANS_RECON_URI] =
      reply("text/xml", as_text(cat({{0x03, 0x01, 0x04, 0x00, 0xAF, 0x3E}, str("failed"), {0x01}})));
  peer().respond = [](const std::string&, const Bytes& request) -> std::optional<Bytes> {
    const uint8_t root[] = {0x03, 0x01, 0x04, 0x00, TRANS_FILE_ROOT};
    if (std::search(request.begin(), request.end(), std::begin(root), std::end(root)) == request.end())
      return std::nullopt;
    return file_taken_reply();
  };
  for (int n = 0;; ++n) {
    SCOPED_TRACE(testing::Message() << "refused after " << n);
    empty_storage();
    restart();
    peer().requests.clear();
    set_storage({});
    set_int("transaction.recon.txncount", 0);
    set_int("transaction.recon.startid", 101);
    ASSERT_EQ(0, sale(101, 1000));
    fileop_cut_clear();
    zuk::terminal::fileop_fail_once_after(n);
    const int rc = sale(102, 200);
    const bool refused = fileop_cut_happened();
    fileop_cut_clear();
    const std::vector<Bytes> held = stored();
    EXPECT_EQ(rc == 0 ? 2u : 1u, held.size()) << rc;
    using Totals = std::pair<int64_t, int64_t>;
    EXPECT_EQ(rc == 0 ? Totals(2, 1200) : Totals(1, 1000), totals());
    ASSERT_EQ(0, sale(103, 30));
    const std::vector<Bytes> day = stored();
    ASSERT_EQ(held.size() + 1, day.size());
    EXPECT_EQ(static_cast<int64_t>(day.size()), totals().first);
    ASSERT_EQ(0, txn_reconcil(scope));
    for (const Bytes& r : day) EXPECT_TRUE(was_posted(r));
    EXPECT_TRUE(names().empty());
    if (!refused) break;
  }
}

TEST_F(TransPowerCutTest, ASendWalk) {
  const std::vector<Bytes> recs{record(1), record(2), record(3)};
  for (int n = 0;; ++n) {
    empty_storage();
    peer().requests.clear();
    put("SRV101", record_file({recs[0]}, true));
    put("SRV102", record_file({recs[1]}, true));
    put("SRV1", record_file({recs[2]}, false));
    restart();
    fileop_cut_after(n);
    TransRecStartRec("SRV1");
    const bool cut = fileop_cut_happened();
    restart();
    const std::vector<Bytes> all = stored();
    for (const Bytes& r : recs) {
      if (was_posted(r))
        EXPECT_GE(1, count(all, r)) << "cut after " << n;
      else
        EXPECT_EQ(1, count(all, r)) << "cut after " << n;
    }
    if (!cut) {
      EXPECT_TRUE(all.empty());
      break;
    }
  }
}

}  // namespace
