// The shop's end of day: the totals reconciled with the gateway, which
// answers "failed" the first time and "ok" after.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "tests/resources/shop_fixture.h"
#include "utils/common/byte_order.h"

namespace {

using shop::ShopTest;

using shop::kEodUri;

class ShopEndOfDay : public ShopTest {
 protected:
  // The end of day, from its page: the day's totals shown until a key,
  // printed, sent, and the screen that says so until a key; then the shop's
  // start page. `shown_totals` sees the totals' screen.
  void end_of_day(const std::function<void()>& shown_totals = nullptr) {
    run(kEodUri, {{kEodUri, shown_totals, e2e::key('1')},
                  {std::string(kEodUri) + "#done", nullptr, e2e::key('1')},
                  {shop::kStartMenu, nullptr, 0}});
  }

  // The shop's stored transaction record files, their backups aside.
  std::vector<e2e::fs::path> record_files() const {
    std::vector<e2e::fs::path> out;
    if (!e2e::fs::exists(root_ / "trans")) return out;
    for (const auto& entry : e2e::fs::recursive_directory_iterator(root_ / "trans"))
      if (entry.is_regular_file() && !entry.path().filename().string().ends_with("bak")) out.push_back(entry.path());
    return out;
  }
  // What a record file holds of the document it is sent as: from its header
  // up to its used size (its first four bytes), its records whole.
  static std::string record_document(const e2e::fs::path& file) {
    const std::string bytes = e2e::fs::exists(file) ? read_file(file) : std::string();
    if (bytes.size() < 4) return {};
    const std::uint32_t used = zuk::le::read32(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), 4));
    return used > 4 && used <= bytes.size() ? bytes.substr(4, used - 4) : std::string();
  }
  static std::string read_file(const e2e::fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

// On "failed" the totals are posted, then each stored record file, which
// then goes; on "ok" the files go unsent. Either way the totals start again.
TEST_F(ShopEndOfDay, TheTotalsAreReconciledAndTheRecordsSentOnlyWhenTheGatewaySaysFailed) {
  initialise_blank_terminal();
  sell("1234");
  ASSERT_EQ(totals(), (Totals{1, 1234}));
  const auto files = record_files();
  ASSERT_EQ(files.size(), 1u);
  const std::string document = record_document(files[0]);
  ASSERT_FALSE(document.empty());

  end_of_day();  // "failed"
  EXPECT_EQ(posts_to("/vas/reconciliation"), 2u) << gateway_log();  // the totals, the one file
  EXPECT_NE(gateway_log().find(document), std::string::npos);
  EXPECT_TRUE(record_files().empty());
  EXPECT_EQ(totals(), Totals{});
  EXPECT_EQ(shop_int("transaction.recon.txncount"), 0);

  sell("500");
  ASSERT_EQ(totals(), (Totals{1, 500}));
  end_of_day();  // "ok"
  EXPECT_EQ(posts_to("/vas/reconciliation"), 3u) << gateway_log();  // the totals alone
  EXPECT_TRUE(record_files().empty());
  EXPECT_EQ(totals(), Totals{});
  EXPECT_EQ(shop_int("transaction.recon.txncount"), 0);
}

// The end of day shows the day's count and amount and prints them before
// they are cleared; each stored transaction carries the date of its sale.
TEST_F(ShopEndOfDay, TheDaysTotalsAreShownAndPrintedAndTheRecordsDated) {
  initialise_blank_terminal();
  const std::time_t before = std::time(nullptr);
  sell("1234");
  sell("500");
  const std::time_t after = std::time(nullptr);
  EXPECT_EQ(shop_int("shop.day_count"), 2);
  EXPECT_EQ(shop_int("shop.day_amount"), 1734);
  // The record file holds both sales, each with the date of the day it was
  // made (the terminal's clock, in local time or GMT).
  const auto files = record_files();
  ASSERT_EQ(files.size(), 1u);
  const std::string document = record_document(files[0]);
  EXPECT_EQ(document.find("00000000000000"), std::string::npos);
  std::set<std::string> days;
  for (const std::time_t t : {before, after}) {
    std::tm tm{};
    char day[9];
    std::strftime(day, sizeof day, "%Y%m%d", localtime_r(&t, &tm));
    days.insert(day);
    std::strftime(day, sizeof day, "%Y%m%d", gmtime_r(&t, &tm));
    days.insert(day);
  }
  std::size_t dated = 0;
  for (const std::string& day : days)
    for (auto at = document.find(day); at != std::string::npos; at = document.find(day, at + 1)) ++dated;
  EXPECT_EQ(dated, 2u) << document;

  const std::size_t paper_before = paper.lines.size();
  end_of_day([&] { EXPECT_TRUE(display_is("shop_eod_totals")); });
  ASSERT_GT(paper.lines.size(), paper_before);
  EXPECT_TRUE(e2e::same_as_approved(e2e::paper_picture(paper, paper_before), "shop_eod_printout"));
  EXPECT_EQ(shop_int("shop.day_count"), 0);
  EXPECT_EQ(shop_int("shop.day_amount"), 0);
  EXPECT_EQ(totals(), Totals{});
  // A day without sales shows its amount as money too.
  end_of_day([&] { EXPECT_EQ(shop_text("shop.amount_text"), "0.00"); });
}

}  // namespace
