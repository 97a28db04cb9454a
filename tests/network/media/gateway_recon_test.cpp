// The test gateway's books: a reconciliation is "ok" only when its totals
// are the sales approved in its range, and each sale is named reconciled
// once, whether by an "ok" or by the record files after a "failed".
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/network/media/gateway/gateway_recon.h"

namespace {

using bytes = std::vector<std::uint8_t>;

void text(bytes& out, std::initializer_list<std::uint8_t> token, const std::string& value) {
  out.insert(out.end(), token);
  out.push_back(0x03);
  out.insert(out.end(), value.begin(), value.end());
  out.push_back(0);
}

// A sale as the terminal posts it: its id, then its fields.
bytes sale(const std::string& id, const std::string& amount) {
  bytes out{3, 1, 4, 0, 0x6A, 0x6B};
  text(out, {}, id);
  out.insert(out.end(), {0x01, 0x6C});
  for (const auto& [name, value] : {std::pair<std::string, std::string>{"transaction.message.id", "0"},
                                    {"transaction.amount", amount}, {"shop.cvm", "paper"}}) {
    text(out, {0xAD, 0x20}, name);
    text(out, {0x37}, value);
    out.push_back(0x01);
  }
  out.insert(out.end(), {0x01, 0x01});
  return out;
}

// The totals as the terminal sends them: one total per {count, amount}.
bytes totals(const std::string& start, const std::string& end,
             std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> each) {
  std::uint32_t count = 0;
  for (const auto& t : each) count += t.first;
  bytes out{3, 1, 4, 0, 0x00, 0x00, 0xEF};
  text(out, {0x00, 0x01, 0x0B}, start);
  text(out, {0x00, 0x01, 0x0C}, end);
  text(out, {0x00, 0x01, 0x0D}, std::to_string(count));
  text(out, {0x00, 0x01, 0x0E}, std::to_string(each.size()));
  out.push_back(0x01);
  int i = 0;
  for (const auto& [n, amount] : each) {
    out.insert(out.end(), {0x00, 0x01, 0x85});
    text(out, {0x00, 0x00, 0x17}, std::to_string(i++));
    text(out, {0x00, 0x00, 0x3F}, "01");
    text(out, {0x00, 0x01, 0x07}, "978");
    text(out, {0x00, 0x01, 0x05}, std::to_string(amount));
    text(out, {0x00, 0x01, 0x0F}, std::to_string(n));
    out.push_back(0x01);
  }
  out.push_back(0x01);
  return out;
}

// A record file as the terminal sends it: {id, amount} per record.
bytes records(std::initializer_list<std::pair<std::string, std::string>> each) {
  bytes out{3, 1, 4, 0, 0x7F};
  for (const auto& [id, amount] : each) {
    out.insert(out.end(), {0x00, 0x01, 0x86});
    text(out, {0x00, 0x00, 0x17}, id);
    text(out, {0x00, 0x01, 0x10}, "20261214103000");
    text(out, {0x00, 0x00, 0x36}, "01");
    text(out, {0x00, 0x01, 0x05}, amount);
    out.push_back(0x01);
  }
  out.push_back(0x01);
  return out;
}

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
