// The order of the steps and the new step.
#include "platforms/terminal/filemngt/file_op_cut.h"
#include "tests/browser/trans/trans_fixture.h"
#include "varlib/card_data.h"

namespace {

using namespace http_test;

class TransStepsTest : public TransTest {
 protected:
  static TransScrProps step(uint8_t type) {
    TransScrProps p;
    p.type = type;
    if (type == 0) VarlibValrefSet(&p.body.txnnew.type, VALREF_STRING, "01", 0);
    if (type == 1) {
      VarlibValrefSet(&p.body.txnsubmit.tgt, VALREF_STRING, "/vas/txn", 0);
      p.body.txnsubmit.postvars.names = {"transaction.amount"};
    }
    if (type == 2) p.body.txnconfirm = TXN_CONF_DECLINED;
    return p;
  }
  static int run(uint8_t type) {
    TransScrProps p = step(type);
    char uri[URL_MAX_LENGTH + 1] = "x";
    return TransRun(scope, &p, uri);
  }
};

TEST_F(TransStepsTest, StepsRunOnlyInTheirOrder) {
  // The pipeline reports a reply its handler refused as a failed update.
  peer().replies["/vas/txn"] = reply("text/xml", "x");
  struct Case {
    const char* what;
    std::vector<std::pair<uint8_t, int>> steps;
  };
  const Case cases[] = {
      {"submit without new", {{1, TRANS_ERR_ORDER}}},
      {"confirm without submit", {{2, TRANS_ERR_ORDER}, {0, 0}, {2, TRANS_ERR_ORDER}}},
      // A transaction left open is dropped by the next new or reconcile,
      // and cannot be confirmed after that.
      {"new after new", {{0, 0}, {0, 0}, {2, TRANS_ERR_ORDER}}},
      {"reconcile after new", {{0, 0}, {3, HTTP_ERR_UPDATE_CACHE}, {1, TRANS_ERR_ORDER}}},
      {"new after a submit never confirmed", {{0, 0}, {1, HTTP_ERR_UPDATE_CACHE}, {0, 0}, {2, TRANS_ERR_ORDER}}},
      {"reconcile after a submit never confirmed",
       {{0, 0}, {1, HTTP_ERR_UPDATE_CACHE}, {3, HTTP_ERR_UPDATE_CACHE}, {2, TRANS_ERR_ORDER}}},
      {"an unknown type leaves the order", {{0, 0}, {7, TRANS_ERR_TYPE}, {1, HTTP_ERR_UPDATE_CACHE}}},
      {"a failed submit still counts", {{0, 0}, {1, HTTP_ERR_UPDATE_CACHE}, {2, 0}, {3, HTTP_ERR_UPDATE_CACHE}}},
      // A reconciliation whose answer could not be read may have reached
      // the gateway: its day goes apart, and a new transaction starts a day
      // of its own without waiting on the gateway.
      {"new after an unanswered reconciliation", {{3, HTTP_ERR_UPDATE_CACHE}, {0, 0}}},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(trans_dir());
    ASSERT_EQ(0, TransInit());
    for (std::size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(c.steps[i].second, run(c.steps[i].first)) << c.what << ", step " << i;
  }
}

TEST_F(TransStepsTest, NewTakesAUniqueIdAndWidensTheReconciliationRange) {
  ASSERT_EQ(0, run(0));
  EXPECT_EQ(1, read_int(scope, "transaction.id"));
  EXPECT_EQ(1, read_int(scope, "transaction.recon.startid"));
  EXPECT_EQ(1, read_int(scope, "transaction.recon.endid"));
  EXPECT_EQ("01", read_string(scope, "transaction.type"));
  const TransScrProps p = step(0);
  ASSERT_EQ(0, txn_new(scope, p.body.txnnew));
  EXPECT_EQ(2, read_int(scope, "transaction.id"));
  EXPECT_EQ(1, read_int(scope, "transaction.recon.startid"));
  EXPECT_EQ(2, read_int(scope, "transaction.recon.endid"));
  set_int("transaction.recon.startid", 9);
  ASSERT_EQ(0, txn_new(scope, p.body.txnnew));
  EXPECT_EQ(3, read_int(scope, "transaction.recon.startid"));
}

// A confirm closes the transaction whatever its outcome (here a declined
// one after a failed submit), and the card's data go with it; they stay
// from step to step before, and a confirm out of order closes nothing.
// A reconciliation that drops a transaction left open closes it too.
TEST_F(TransStepsTest, AConfirmEndsTheCardsData) {
  peer().replies["/vas/txn"] = reply("text/xml", "x");
  varlib_card_data_var.install([](std::string_view name) { return name == "card.pan"; });
  struct Uninstall {
    ~Uninstall() { varlib_card_data_var.install(nullptr); }
  } uninstall;
  ASSERT_EQ(0, declare_string(system_scope, "card.pan", "", 24, 512));
  ASSERT_EQ(0, declare_int(system_scope, "card.input_type", 0, 24, 512));
  const auto card_read = [] {
    ASSERT_EQ(0, VarlibWrite(system_scope, "card.pan", "4000001234567899"));
    const int32_t swiped = 1;
    ASSERT_EQ(0, VarlibWrite(system_scope, "card.input_type", &swiped));
  };
  card_read();
  EXPECT_EQ(TRANS_ERR_ORDER, run(2));
  EXPECT_EQ("4000001234567899", read_string(system_scope, "card.pan"));
  ASSERT_EQ(0, run(0));
  ASSERT_EQ(HTTP_ERR_UPDATE_CACHE, run(1));
  EXPECT_EQ("4000001234567899", read_string(system_scope, "card.pan"));
  ASSERT_EQ(0, run(2));
  EXPECT_EQ("", read_string(system_scope, "card.pan"));
  EXPECT_EQ(1, read_int(system_scope, "card.input_type"));
  // A transaction left open: a new one that drops it keeps the card read
  // for it; a reconciliation that drops it lets the card go.
  card_read();
  ASSERT_EQ(0, run(0));
  ASSERT_EQ(HTTP_ERR_UPDATE_CACHE, run(1));
  ASSERT_EQ(0, run(0));
  EXPECT_EQ("4000001234567899", read_string(system_scope, "card.pan"));
  EXPECT_EQ(HTTP_ERR_UPDATE_CACHE, run(3));
  EXPECT_EQ("", read_string(system_scope, "card.pan"));
  // A new one that does not start (a day posted that the files refuse to
  // set apart) lets go of the card read for it: no confirm follows.
  card_read();
  ASSERT_TRUE(has_file("-SRV1.eod"));
  ASSERT_EQ(0, txn_day_remark("SRV1", txn_day_mark::kept, txn_day_mark::posting));
  zuk::terminal::fileop_fail_once_after(0);
  EXPECT_GT(0, run(0));
  zuk::terminal::fileop_cut_clear();
  EXPECT_EQ("", read_string(system_scope, "card.pan"));
}

TEST_F(TransStepsTest, NewNeedsItsVariables) {
  ASSERT_EQ(0, VarlibRemoveScope("SRV1"));
  scope = scope_of("SRV1");
  EXPECT_EQ(TRANS_ERR_VAR, run(0));
}

}  // namespace
