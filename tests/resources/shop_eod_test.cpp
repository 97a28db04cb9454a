// The shop's end of day: the totals reconciled with the gateway, which
// answers "failed" the first time and "ok" after, or as its books say; a
// send that fails keeps the day for the next.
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

#include "browser/cvbr/engine/cvbr_keys.h"
#include "tests/platforms/terminal/tls_fixture.h"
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

  // The shop's stored transaction record files, their backups and a day
  // kept as sent aside.
  std::vector<e2e::fs::path> record_files() const {
    std::vector<e2e::fs::path> out;
    if (!e2e::fs::exists(root_ / "trans")) return out;
    for (const auto& entry : e2e::fs::recursive_directory_iterator(root_ / "trans")) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && !name.ends_with("bak") && !name.ends_with(".eod")) out.push_back(entry.path());
    }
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

  // How often the gateway's books name the sale `id` reconciled.
  std::size_t times_reconciled(std::int32_t id) const {
    const std::string log = gateway_log(), line = "\nreconciled " + std::to_string(id) + " ";
    std::size_t n = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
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

// An end of day whose totals do not reach the gateway (it is down), or
// whose answer is not read (STOP while the gateway holds it back), ends on
// the shop's words, with nothing printed, and keeps the day: the totals,
// the shop's own count and the stored sales. Once the gateway is back the
// next end of day sends the day once and it is taken: the gateway's books
// name each sale reconciled once, also where the first send reached them.
TEST_F(ShopEndOfDay, ADayNotSentIsKeptAndSentOnceWhenTheGatewayIsBack) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn", "--delay-post", "/vas/reconciliation", "1000"});
  initialise_blank_terminal();
  const std::string port = std::to_string(gateway_->port());
  struct Case {
    const char* what;
    bool down;
    const char* words;
    const char* low;
    std::size_t reached;  // totals that reached the gateway
  };
  const Case cases[] = {{"the gateway down", true, "No connection.", "-32401", 0},
                        {"STOP while the answer is held back", false, "No answer.", "-32404", 1}};
  const int stop = raw_key(CVBR_KEY_STOP);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int32_t> ids;
    for (const char* cents : {"2100", "2200"}) {
      sell(cents);
      ids.push_back(shop_int("transaction.id"));
    }
    const Totals day{2, 4300};
    ASSERT_EQ(totals(), day);
    const std::size_t posted = posts_to("/vas/reconciliation");
    const std::size_t paper_before = paper.lines.size();
    bool pressed = false;
    paper.during_select = [&] {
      if (c.down || pressed || posts_to("/vas/reconciliation") == posted) return;
      pressed = true;
      sim_key_pressed(0, stop);
    };
    std::string words;
    // Down once the page is shown: its totals are what cannot be sent.
    const auto gateway_goes = [&] {
      if (c.down) e2e::set_setting("cvgw.port", std::to_string(free_loopback_port()));
    };
    run(kEodUri, {{kEodUri, gateway_goes, e2e::key('1')},
                  {std::string(kEodUri) + "#kept", [&] { words = shop_text("shop.eod_words"); }, e2e::key('1')},
                  {shop::kStartMenu, nullptr, 0}});
    paper.during_select = nullptr;
    EXPECT_EQ(pressed, !c.down);
    EXPECT_EQ(words, c.words);
    EXPECT_EQ(text("err.code.high"), "-32621");
    EXPECT_EQ(text("err.code.low"), c.low);
    EXPECT_EQ(posts_to("/vas/reconciliation"), posted + c.reached);
    EXPECT_EQ(paper.lines.size(), paper_before);  // no slip
    EXPECT_EQ(totals(), day);
    EXPECT_EQ(shop_int("transaction.recon.txncount"), 2);
    EXPECT_EQ(shop_int("shop.day_count"), 2);
    EXPECT_EQ(shop_int("shop.day_amount"), 4300);
    EXPECT_EQ(record_files().size(), 1u);

    if (c.down) e2e::set_setting("cvgw.port", port);
    end_of_day();
    EXPECT_EQ(posts_to("/vas/reconciliation"), posted + c.reached + 1) << gateway_log();  // the totals alone
    EXPECT_GT(paper.lines.size(), paper_before);  // the slip
    EXPECT_EQ(totals(), Totals{});
    EXPECT_EQ(shop_int("shop.day_count"), 0);
    EXPECT_TRUE(record_files().empty());
    for (const std::int32_t id : ids) {
      EXPECT_EQ(times_reconciled(id), 1u) << id << gateway_log();
      // The day sent again with the same ids, which the gateway that took
      // the first tells as a repeat.
      EXPECT_EQ(gateway_log().find("\nrepeat " + std::to_string(id) + "\n") != std::string::npos, c.reached > 0)
          << id;
    }
  }
}

// The words of a day not sent show whole, with the key, on the smallest
// display (5100's).
TEST_F(ShopEndOfDay, TheWordsOfADayNotSentShowWholeOnTheSmallestDisplay) {
  initialise_blank_terminal();
  power_cycle_terminal(5100);
  run(shop::kStartUri, {{shop::kStartMenu, nullptr, 0}});  // the shop's pages cached while the gateway is up
  const auto gateway_goes = [&] { e2e::set_setting("cvgw.port", std::to_string(free_loopback_port())); };
  run(kEodUri, {{kEodUri, gateway_goes, e2e::key('1')},
                {std::string(kEodUri) + "#kept", [&] { EXPECT_TRUE(display_is("shop_eod_not_sent_5100")); },
                 e2e::key('1')},
                {shop::kStartMenu, nullptr, 0}});
}

}  // namespace
