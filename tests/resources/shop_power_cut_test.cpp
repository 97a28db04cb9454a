// A power cut on the approved screen, between the gateway's answer and the
// confirm: the terminal runs in a child process that the test kills with
// SIGKILL there, then the test powers the terminal on again on the same
// disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "browser/services/services.h"
#include "browser/trans/trans_rec.h"
#include "tests/resources/shop_fixture.h"

namespace {

using shop::ShopTest;

// Every file under `dir` with its bytes.
std::map<std::string, std::string> files_under(const e2e::fs::path& dir) {
  std::map<std::string, std::string> out;
  if (!e2e::fs::exists(dir)) return out;
  for (const auto& entry : e2e::fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    out[entry.path().lexically_relative(dir).string()] = std::string{std::istreambuf_iterator<char>(in), {}};
  }
  return out;
}

// What the child tells the parent through its pipe.
constexpr char kOnApproved = 'A';

TEST_F(ShopTest, APowerCutBeforeTheConfirmLosesNothingConfirmedAndIsTold) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The terminal: one sale confirmed, a second one approved and waiting
    // for its key. Whatever goes wrong, the parent sees no signal.
    ::close(pipe_fds[0]);
    initialise_blank_terminal();
    sell("1234");
    run(shop::kSaleUri, then(amount_typed("700"), {{sale_at("card"), nullptr, 0, swipe("Good card")},
                                                   {sale_at("approved"),
                                                    [&] {
                                                      (void)!::write(pipe_fds[1], &kOnApproved, 1);
                                                      for (;;) ::pause();
                                                    },
                                                    0}}));
    std::_Exit(1);
  }
  ::close(pipe_fds[1]);
  char said = 0;
  const bool approved = ::read(pipe_fds[0], &said, 1) == 1 && said == kOnApproved;
  // The state on the disk when the power goes.
  const auto transactions = files_under(root_ / "trans");
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(pipe_fds[0]);
  ASSERT_TRUE(approved) << "the child never reached the approved screen";
  EXPECT_FALSE(transactions.empty());

  // Powered on again: the crash is noticed, so the run starts on the
  // terminal's start page with its news; the store and the record files
  // load, and hold what was confirmed before the cut, the second sale not.
  // The terminal starts on the gateway's start page, so 3 goes on there:
  // the shop's start page tells of the interrupted sale, its id and amount,
  // until a key acknowledges it; it is not counted.
  ASSERT_EQ(CvbrPowerOn(), 0);
  e2e::configure_network();
  e2e::set_setting("cvbr.run_on_startup", "yes");
  EXPECT_EQ(text("err.check_crash"), "1");
  std::int32_t interrupted = 0;
  run(shop::kSaleUri, {{CVBR_CRASH_NOTICE_URI,
                        [&] {
                          EXPECT_EQ(text("terminal.password"), "pw");
                          EXPECT_EQ(totals(), (Totals{1, 1234}));
                          EXPECT_EQ(shop_int("transaction.recon.txncount"), 1);
                          EXPECT_EQ(files_under(root_ / "trans"), transactions);
                        },
                        e2e::key('3')},
                       {std::string(shop::kStartUri) + "#interrupted",
                        [&] {
                          EXPECT_GT(inked(pixels()), 500u);
                          interrupted = shop_int("shop.pending_id");
                          EXPECT_EQ(shop_int("shop.pending_amount"), 700);
                          EXPECT_EQ(shop_text("shop.amount_text"), "7.00");
                        },
                        e2e::key('1')},
                       {shop::kStartMenu, nullptr, 0}});
  EXPECT_GT(interrupted, 0);
  // The id the gateway was sent as the post's transaction-id (element 43,
  // an inline string).
  std::string posted_id = "\x6b\x03" + std::to_string(interrupted);
  posted_id.push_back('\0');
  EXPECT_NE(gateway_log().find(posted_id), std::string::npos) << interrupted;
  EXPECT_EQ(shop_int("shop.pending_id"), 0);
  EXPECT_EQ(totals(), (Totals{1, 1234}));
  EXPECT_EQ(shop_text("transaction.recon.amount"), "1234");
  // Not told again, after the next start either.
  power_cycle_terminal();
  run(shop::kStartUri, {{shop::kStartMenu, nullptr, 0}});
  sell("250");
  EXPECT_EQ(totals(), (Totals{2, 1484}));
  EXPECT_EQ(shop_int("transaction.recon.txncount"), 2);
  EXPECT_EQ(shop_text("transaction.recon.amount"), "1484");
}

// A cut inside the confirm after it stored the sale's record, before the
// totals reached the disk: the power-on counts the record in the totals, and
// the shop's start page, finding the count above the one it saved at the
// post, tells the merchant that the sale was completed; the day shows it
// once.
TEST_F(ShopTest, ASaleStoredBeforeTheCutIsToldCompletedAndCountedOnce) {
  initialise_blank_terminal();
  sell("1234");
  run(shop::kSaleUri, then(amount_typed("700"), {{sale_at("card"), nullptr, 0, swipe("Good card")},
                                                 {sale_at("approved"), nullptr, 0}}));
  // The confirm's first write: the record alone.
  const auto id = ServiceGetId(shop::kService);
  ASSERT_TRUE(id);
  service_set_current_id(*id);
  ASSERT_EQ(TransRecSaveTrans(shop_scope()), 0);

  power_cycle_terminal();
  const std::string completed = std::string(shop::kStartUri) + "#completed";
  run(shop::kStartUri, {{completed,
                         [&] {
                           EXPECT_GT(inked(pixels()), 500u);
                           EXPECT_EQ(totals(), (Totals{2, 1934}));
                           EXPECT_EQ(shop_int("transaction.recon.txncount"), 2);
                         },
                         e2e::key('1')},
                        {shop::kStartMenu, nullptr, 0}});
  EXPECT_EQ(shop_int("shop.pending_id"), 0);
  EXPECT_EQ(shop_text("transaction.recon.amount"), "1934");
  power_cycle_terminal();
  run(shop::kStartUri, {{shop::kStartMenu, nullptr, 0}});
  EXPECT_EQ(totals(), (Totals{2, 1934}));
  EXPECT_EQ(shop_int("transaction.recon.txncount"), 2);
}

}  // namespace
