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
#include <map>
#include <sstream>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "browser/cvbr/engine/cvbr_keys.h"
#include "platforms/terminal/filemngt/file_op_cut.h"
#include "platforms/terminal/hmiopt/hmi_printer.h"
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

  // A sale the gateway approves and the terminal never confirms (its page
  // left before the confirm), then told on the start page: the books hold
  // a sale the terminal's totals lack, so the gateway answers "failed".
  void leave_a_sale_open() {
    const std::string left_open = "Shop:///vas/shop/left_open.tml";
    run(left_open.c_str(), {{left_open + "#posted", nullptr, e2e::key('1')},
                            {std::string(shop::kStartUri) + "#interrupted", nullptr, e2e::key('1')},
                            {shop::kStartMenu, nullptr, 0}});
  }

  // Faults of the gateway's books that a gateway reconciling documents
  // would count twice: a sale named again ("repeat") by a reconciliation
  // whose range is not the one that first reconciled it (a day sent again
  // only as it was names the same range; a record file may name any).
  std::vector<std::string> counted_twice() const {
    const std::string log = gateway_log();
    std::vector<std::string> faults;
    std::map<std::string, std::string> first_range;  // sale -> the range that reconciled it, "" for a file
    std::string range;                                // of the reconciliation being logged, "" for a file
    for (std::size_t at = 0; at < log.size();) {
      const std::size_t eol = log.find('\n', at);
      const std::string line = log.substr(at, eol == std::string::npos ? std::string::npos : eol - at);
      std::istringstream words(line);
      std::string what, a, b;
      words >> what >> a >> b;
      if (what == "reconciliation") {
        range = a;
      } else if (what == "reconciled") {
        first_range[a] = range;
      } else if (what == "repeat") {
        if (!range.empty() && first_range[a] != range) faults.push_back("sale " + a + " again in " + range);
      } else {
        // A payload: "<what> [uri] <size> <bytes>", the bytes skipped whole.
        range.clear();
        const std::string size = what == "post" ? b : a;
        const std::size_t bytes = size.empty() ? 0 : std::stoul(size);
        const std::size_t header = line.find(' ' + size + ' ');
        if (header != std::string::npos) {
          at += header + size.size() + 2 + bytes + 1;
          continue;
        }
      }
      if (eol == std::string::npos) break;
      at = eol + 1;
    }
    return faults;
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
// the shop's own count and the stored sales. The words say how far the
// totals went: not sent, or sent and perhaps taken, to be sent again. Once
// the gateway is back the next end of day sends the day once and it is
// taken: the gateway's books name each sale reconciled once, also where
// the first send reached them.
TEST_F(ShopEndOfDay, ADayNotSentIsKeptAndSentOnceWhenTheGatewayIsBack) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn", "--delay-post", "/vas/reconciliation", "1000"});
  initialise_blank_terminal();
  const std::string port = std::to_string(gateway_->port());
  struct Case {
    const char* what;
    bool down;
    const char* screen;  // the words' screen
    const char* words;
    const char* low;
    std::size_t reached;  // totals that reached the gateway
  };
  const Case cases[] = {{"the gateway down", true, "#kept", "No connection", "-32401", 0},
                        {"STOP while the answer is held back", false, "#unanswered", "No answer", "-32404", 1}};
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
                  {std::string(kEodUri) + c.screen, [&] { words = shop_text("shop.eod_words"); }, e2e::key('1')},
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

// The gateway took the day, and its slip fails (no paper) or the power is
// cut while it prints: the shop's count went with the day before the slip,
// so that the next end of day shows and prints only the sales made since,
// and the slip that failed is told in the shop's words.
TEST_F(ShopEndOfDay, ADayTakenIsNotCountedAgainWhateverBecomesOfItsSlip) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn"});
  initialise_blank_terminal();
  struct PowerCut {};
  static bool cut_while_printing = false;
  static zuk::terminal::PrinterPlatform failing{};
  const auto* platform = zuk::terminal::printer_platform_set(nullptr);
  zuk::terminal::printer_platform_set(platform);
  failing = *platform;
  failing.image_print_wait = [](std::uint32_t, const std::uint8_t*, std::uint32_t, std::uint32_t, std::int32_t,
                                std::uint32_t) -> std::int16_t {
    if (cut_while_printing) throw PowerCut{};
    return -4868;  // out of paper
  };
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "the power cut while the slip prints" : "out of paper");
    sell("1234");
    const std::int32_t taken = shop_int("transaction.id");
    cut_while_printing = cut;
    zuk::terminal::printer_platform_set(&failing);
    try {
      if (cut) {
        run(kEodUri, {{kEodUri, nullptr, e2e::key('1')}});
      } else {
        run(kEodUri, {{kEodUri, nullptr, e2e::key('1')},
                      {std::string(kEodUri) + "#slip_failed", nullptr, e2e::key('1')},
                      {shop::kStartMenu, nullptr, 0}});
      }
    } catch (const PowerCut&) {
      (void)cvbr_exit();
    }
    zuk::terminal::printer_platform_set(platform);
    if (cut) power_cycle_terminal();
    EXPECT_EQ(times_reconciled(taken), 1u) << gateway_log();
    EXPECT_EQ(totals(), Totals{});

    sell("500");
    const std::int32_t later = shop_int("transaction.id");
    const std::size_t paper_before = paper.lines.size();
    end_of_day([&] {
      EXPECT_EQ(shop_int("shop.day_count"), 1);
      EXPECT_EQ(shop_int("shop.day_amount"), 500);
    });
    EXPECT_EQ(shop_int("shop.slip_count"), 1);
    EXPECT_EQ(shop_text("shop.amount_text"), "5.00");
    EXPECT_GT(paper.lines.size(), paper_before);
    EXPECT_EQ(times_reconciled(later), 1u) << gateway_log();
  }
}

// The power cut at each changing file call once the gateway has the
// day's totals (the terminal reading its answer, emptying its totals,
// dropping its records, the page emptying its count, the slip), then the
// power back, a sale more or none: the end of day shows exactly the sales
// the terminal sends, and the gateway's books count each sale once, a day sent
// again only as it was.
TEST_F(ShopEndOfDay, AnEndOfDayCutAfterItsAnswerIsNeitherLostNorCountedTwice) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn", "--delay-post", "/vas/reconciliation", "100"});
  initialise_blank_terminal();
  std::vector<std::int32_t> sold;
  for (int n = 0;; ++n) {
    SCOPED_TRACE(testing::Message() << "cut after " << n);
    sell("1234");
    sold.push_back(shop_int("transaction.id"));
    const std::size_t posted = posts_to("/vas/reconciliation");
    bool armed = false;
    paper.during_select = [&] {
      if (armed || posts_to("/vas/reconciliation") == posted) return;
      armed = true;
      zuk::terminal::fileop_cut_after(n);
    };
    // Stops at the next screen that waits for a key, wherever the cut left
    // the browser.
    run(kEodUri, {{kEodUri, nullptr, e2e::key('1')}});
    paper.during_select = nullptr;
    const bool cut = zuk::terminal::fileop_cut_happened();
    zuk::terminal::fileop_cut_clear();
    // A run the cut kept from ending is told by the crash notice first.
    const bool noticed = e2e::fs::exists(root_ / "isrunning");
    power_cycle_terminal();
    if (noticed)
      run(shop::kStartUri, {{"emb://embedded.tml#notice", nullptr, e2e::key('1')}, {"emb://embedded.tml#main", nullptr, 0}});
    // A sale first or not: both count from the terminal's day.
    if (n % 2 == 0) {
      sell("500");
      sold.push_back(shop_int("transaction.id"));
    }
    end_of_day([&] {
      EXPECT_EQ(shop_int("shop.day_count"), static_cast<std::int32_t>(totals().count));
      EXPECT_EQ(shop_int("shop.day_amount"), static_cast<std::int32_t>(totals().amount));
    });
    EXPECT_EQ(totals(), Totals{});
    for (const std::int32_t id : sold) EXPECT_EQ(times_reconciled(id), 1u) << id;
    EXPECT_EQ(counted_twice(), std::vector<std::string>{}) << gateway_log();
    if (HasFailure() || !cut) break;
  }
}

// A day the gateway answers "failed" (a sale it approved was never
// confirmed here), whose stored sales stop on their way: STOP while the
// gateway holds one, or no connection for them. The shop says that the
// totals were sent and why the stored sales did not all follow, its count
// goes with the day, and the next end of day sends them first, then its
// own day; each sale is reconciled once.
TEST_F(ShopEndOfDay, StoredSalesStoppedOnTheirWayFollowAtTheNextEndOfDay) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn", "--delay-post", "/vas/reconciliation", "600"});
  initialise_blank_terminal();
  const std::string port = std::to_string(gateway_->port());
  struct Case {
    const char* what;
    bool stop;  // else the gateway out of reach once it has the totals
    const char* words;
  };
  const Case cases[] = {{"STOP while a stored sale is sent", true, "No answer"},
                        {"no connection for the stored sales", false, "No connection"}};
  const int stop = raw_key(CVBR_KEY_STOP);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int32_t> sold;
    sell("2100");
    sold.push_back(shop_int("transaction.id"));
    leave_a_sale_open();
    const std::size_t posted = posts_to("/vas/reconciliation");
    bool done = false;
    paper.during_select = [&] {
      if (done) return;
      if (c.stop && posts_to("/vas/reconciliation") == posted + 2) {
        done = true;
        sim_key_pressed(0, stop);
      } else if (!c.stop && posts_to("/vas/reconciliation") == posted + 1) {
        done = true;
        e2e::set_setting("cvgw.port", std::to_string(free_loopback_port()));
      }
    };
    std::string words;
    run(kEodUri, {{kEodUri, nullptr, e2e::key('1')},
                  {std::string(kEodUri) + "#taken", [&] { words = shop_text("shop.eod_words"); }, e2e::key('1')},
                  {shop::kStartMenu, nullptr, 0}});
    paper.during_select = nullptr;
    e2e::set_setting("cvgw.port", port);
    EXPECT_TRUE(done);
    EXPECT_EQ(words, c.words);
    EXPECT_EQ(shop_int("shop.day_count"), 0);
    EXPECT_EQ(totals(), Totals{});
    EXPECT_FALSE(record_files().empty());  // set apart, to follow

    sell("500");
    sold.push_back(shop_int("transaction.id"));
    end_of_day([&] { EXPECT_EQ(shop_int("shop.day_count"), 1); });
    EXPECT_TRUE(record_files().empty());
    for (const std::int32_t id : sold) EXPECT_EQ(times_reconciled(id), 1u) << id << gateway_log();
    EXPECT_EQ(counted_twice(), std::vector<std::string>{}) << gateway_log();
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

// An end of day left without an answer (STOP while the gateway holds it)
// keeps its day, and its words tell the merchant what follows: the next
// sale first sends that day again, as it was.
// With the gateway out of reach the sale does not start and says that
// nothing was paid; once it is back the day is taken before the sale, the
// shop's count starts again with the sale, and the end of day sends the
// sale in a day of its own. Each sale is reconciled once, and the day sent
// twice only as the same document.
TEST_F(ShopEndOfDay, TheNextSaleFirstSendsADayLeftWithoutAnswer) {
  gateway_.reset();
  start_gateway("blank", {"--reconcile", "/vas/txn", "--delay-post", "/vas/reconciliation", "1000"});
  initialise_blank_terminal();
  const std::string port = std::to_string(gateway_->port());
  std::vector<std::int32_t> sold;
  for (const char* cents : {"2100", "2200"}) {
    sell(cents);
    sold.push_back(shop_int("transaction.id"));
  }
  const std::size_t posted = posts_to("/vas/reconciliation");
  bool pressed = false;
  paper.during_select = [&] {
    if (pressed || posts_to("/vas/reconciliation") == posted) return;
    pressed = true;
    sim_key_pressed(0, raw_key(CVBR_KEY_STOP));
  };
  run(kEodUri, {{kEodUri, nullptr, e2e::key('1')},
                {std::string(kEodUri) + "#unanswered", [&] { EXPECT_TRUE(display_is("shop_eod_unanswered")); },
                 e2e::key('1')},
                {shop::kStartMenu, nullptr, 0}});
  paper.during_select = nullptr;
  ASSERT_TRUE(pressed);
  EXPECT_EQ(totals(), (Totals{2, 4300}));

  // The gateway out of reach: the sale does not start.
  e2e::set_setting("cvgw.port", std::to_string(free_loopback_port()));
  std::string why;
  run(shop::kSaleUri, then(amount_typed("700"), {{sale_at("card"), nullptr, 0, swipe("Good card")},
                                           {sale_at("not_started_told"), [&] { why = shop_text("shop.sale_words"); },
                                            e2e::key('1')},
                                           {shop::kStartMenu, nullptr, 0}}));
  e2e::set_setting("cvgw.port", port);
  EXPECT_EQ(why, "No connection");
  EXPECT_EQ(posts_to("/vas/txn"), 2u);
  EXPECT_EQ(totals(), (Totals{2, 4300}));
  EXPECT_EQ(shop_int("shop.day_count"), 2);

  // Back: the day goes first, then the sale, counted on its own.
  sell("500");
  sold.push_back(shop_int("transaction.id"));
  EXPECT_EQ(posts_to("/vas/reconciliation"), posted + 2);
  EXPECT_EQ(totals(), (Totals{1, 500}));
  EXPECT_EQ(shop_int("shop.day_count"), 1);
  EXPECT_EQ(shop_int("shop.day_amount"), 500);
  end_of_day([&] { EXPECT_EQ(shop_int("shop.day_count"), 1); });
  EXPECT_EQ(totals(), Totals{});
  for (const std::int32_t id : sold) EXPECT_EQ(times_reconciled(id), 1u) << id << gateway_log();
  EXPECT_EQ(counted_twice(), std::vector<std::string>{}) << gateway_log();
}

// The shop's words about the day and the sale show whole, with their key,
// on the smallest display (5100's): each screen opened at its address, with
// the longest words it names (the reasons the sale page and the end of day
// give, a card's usual refusal).
TEST_F(ShopEndOfDay, TheShopsWordsShowWholeOnTheSmallestDisplay) {
  initialise_blank_terminal();
  power_cycle_terminal(5100);
  run(shop::kStartUri, {{shop::kStartMenu, nullptr, 0}});  // the shop's pages cached
  const auto words = [](const char* name, const char* value) {
    return [name, value] { ASSERT_EQ(cvbr_var_set_text(shop_scope(), name, value), 0); };
  };
  struct Case {
    std::string uri;
    std::function<void()> set;
    const char* picture;
  };
  const Case cases[] = {
      {std::string(kEodUri) + "#unanswered", nullptr, "shop_eod_unanswered_5100"},
      {std::string(kEodUri) + "#taken", words("shop.eod_words", "No connection"), "shop_eod_taken_5100"},
      {std::string(kEodUri) + "#slip_failed", nullptr, "shop_eod_slip_failed_5100"},
      {sale_at("no_connection"), nullptr, "shop_sale_no_connection_5100"},
      {sale_at("no_answer"), nullptr, "shop_sale_no_answer_5100"},
      {sale_at("not_completed"), words("shop.refusal", "Not Authorized"), "shop_sale_not_completed_5100"},
      {sale_at("not_started_told"), words("shop.sale_words", "No connection"), "shop_sale_not_started_5100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    if (c.set) c.set();
    run(c.uri.c_str(), {{c.uri, [&] { EXPECT_TRUE(display_is(c.picture)); }, e2e::key('1')}});
  }
}

}  // namespace
