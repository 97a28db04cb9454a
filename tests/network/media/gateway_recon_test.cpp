// The test gateway's books: a reconciliation is "ok" only when its totals
// are the sales approved in its range, and each sale is named reconciled
// once, whether by an "ok" or by the record files after a "failed".
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/network/media/gateway/gateway_docs.h"
#include "tests/network/media/gateway/gateway_recon.h"

namespace {

using namespace gateway_docs;

TEST(GatewayBooks, AReconciliationIsOkOnlyForTheSalesApprovedInItsRange) {
  gateway::Books books;
  ASSERT_TRUE(books.approve(sale("5", "1000")));
  ASSERT_TRUE(books.approve(sale("6", "234")));
  ASSERT_TRUE(books.approve(sale("9", "50")));  // after the range
  EXPECT_FALSE(books.approve(totals("5", "6", {{2, 1234}})));
  struct Case {
    const char* what;
    bytes post;
    bytes reply;
    std::string log;
  };
  const Case cases[] = {
      {"one sale short", totals("5", "6", {{1, 1000}}), gateway::recon_reply("failed", "5", "6"),
       "reconciliation 5..6 1 1000 failed: approved 2 1234\n"},
      {"an amount off", totals("5", "6", {{2, 1235}}), gateway::recon_reply("failed", "5", "6"),
       "reconciliation 5..6 2 1235 failed: approved 2 1234\n"},
      {"the sales of the range, in two totals", totals("5", "6", {{1, 1000}, {1, 234}}),
       gateway::recon_reply("ok", "5", "6"),
       "reconciliation 5..6 2 1234 ok\nreconciled 5 1000\nreconciled 6 234\n"},
      {"the same day again", totals("5", "6", {{2, 1234}}), gateway::recon_reply("ok", "5", "6"),
       "reconciliation 5..6 2 1234 ok\nrepeat 5\nrepeat 6\n"},
      {"a day without sales", totals("0", "0", {}), gateway::recon_reply("ok", "0", "0"),
       "reconciliation 0..0 0 0 ok\n"},
      // A range that ends before it starts holds no sale, and is never ok:
      // not with the sales around it, nor with no totals at all.
      {"a reversed range over sales", totals("9", "5", {{3, 1284}}), gateway::recon_reply("failed", "9", "5"),
       "reconciliation 9..5 3 1284 failed: start after end\n"},
      {"a reversed range without sales", totals("6", "5", {}), gateway::recon_reply("failed", "6", "5"),
       "reconciliation 6..5 0 0 failed: start after end\n"},
      {"a range of one sale", totals("9", "9", {{1, 50}}), gateway::recon_reply("ok", "9", "9"),
       "reconciliation 9..9 1 50 ok\nreconciled 9 50\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string log;
    EXPECT_EQ(books.reconcile(c.post, log), c.reply);
    EXPECT_EQ(log, c.log);
  }
}

// After "failed" the record files reconcile the sales they hold, each once.
TEST(GatewayBooks, TheRecordFilesAfterAFailedReconciliationReconcileTheirSales) {
  gateway::Books books;
  ASSERT_TRUE(books.approve(sale("5", "1000")));
  ASSERT_TRUE(books.approve(sale("6", "234")));
  std::string log;
  EXPECT_EQ(books.reconcile(totals("5", "6", {{1, 1000}}), log), gateway::recon_reply("failed", "5", "6"));
  log.clear();
  EXPECT_EQ(books.reconcile(records({{"5", "1000"}, {"6", "234"}}), log), gateway::recon_reply("ok"));
  EXPECT_EQ(log, "reconciled 5 1000\nreconciled 6 234\n");
  log.clear();
  EXPECT_EQ(books.reconcile(records({{"6", "234"}, {"7", "99"}}), log), gateway::recon_reply("ok"));
  EXPECT_EQ(log, "repeat 6\nreconciled 7 99\n");
  // Neither a sale nor anything else it can read.
  EXPECT_FALSE(books.reconcile(sale("8", "1"), log));
  EXPECT_FALSE(books.reconcile(bytes{3, 1, 4}, log));
  EXPECT_FALSE(books.approve(bytes{3, 1, 4, 0, 0x6A, 0x6B, 0x03, '1'}));
}

}  // namespace
