// What a merchant meets over restarts and power cuts: every transaction and
// every gateway login gets an id above all the ids handed out before, and
// the start after a cut tells of it. The terminal that is cut runs in a
// child process, killed with SIGKILL on the approved screen of a sale.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/resources/shop_fixture.h"
#include "utils/common/byte_order.h"

namespace {

using shop::ShopTest;

// The ids of the gateway's logins, in the order it took them: each login
// frame is the terminal's id ("T1") and the 32-bit id, big-endian, then
// the digest.
std::vector<std::uint32_t> login_ids(const std::string& log) {
  std::vector<std::uint32_t> ids;
  constexpr std::string_view kItid = "T1";
  for (auto at = log.find("login "); at != std::string::npos; at = log.find("\nlogin ", at + 1)) {
    const std::size_t from = log[at] == '\n' ? at + 7 : at + 6;
    const std::size_t payload = log.find(' ', from) + 1;
    if (payload == 0 || payload + kItid.size() + 4 > log.size()) break;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(log.data() + payload + kItid.size());
    ids.push_back(zuk::be::read32(std::span<const std::uint8_t>(bytes, 4), 0));
  }
  return ids;
}

::testing::AssertionResult increasing(const std::vector<std::uint32_t>& ids) {
  for (std::size_t i = 1; i < ids.size(); ++i)
    if (ids[i] <= ids[i - 1])
      return ::testing::AssertionFailure() << "id " << i << " (" << ids[i] << ") after " << ids[i - 1];
  return ::testing::AssertionSuccess();
}

class MerchantIds : public ShopTest {
 protected:
  // A sale approved and waiting for its confirm when the power goes: the
  // terminal, in a child, makes a sale, restarts, makes another, and is
  // killed on the third one's approved screen. The transaction ids it
  // handed out come back, in order.
  std::vector<std::uint32_t> sales_then_a_kill() {
    int pipe_fds[2];
    EXPECT_EQ(::pipe(pipe_fds), 0);
    const pid_t child = ::fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_fds[0]);
      const auto tell_id = [&] {
        const auto id = static_cast<std::uint32_t>(shop_int("transaction.id"));
        (void)!::write(pipe_fds[1], &id, sizeof id);
      };
      initialise_blank_terminal();
      sell("100");
      tell_id();
      power_cycle_terminal();
      sell("200");
      tell_id();
      run(shop::kSaleUri, then(amount_typed("300"), {{sale_at("card"), nullptr, 0, swipe("Good card")},
                                                     {sale_at("approved"),
                                                      [&] {
                                                        tell_id();
                                                        for (;;) ::pause();
                                                      },
                                                      0}}));
      std::_Exit(1);
    }
    ::close(pipe_fds[1]);
    std::vector<std::uint32_t> ids;
    std::uint32_t id = 0;
    while (ids.size() < 3 && ::read(pipe_fds[0], &id, sizeof id) == static_cast<ssize_t>(sizeof id))
      ids.push_back(id);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(pipe_fds[0]);
    return ids;
  }
};

// Two sales with a restart between and a third cut on its approved screen,
// then a sale after the power is back: the transactions' ids and the
// gateway's login ids only grow.
TEST_F(MerchantIds, IdsIncreaseOverARestartAndOverAKill) {
  std::vector<std::uint32_t> txn_ids = sales_then_a_kill();
  ASSERT_EQ(txn_ids.size(), 3u) << "the child never reached the approved screen";
  const std::size_t logins_before = login_ids(gateway_log()).size();
  EXPECT_GE(logins_before, 3u) << gateway_log();

  ASSERT_EQ(CvbrPowerOn(), 0);
  e2e::configure_network();
  run(shop::kSaleUri, {{CVBR_CRASH_NOTICE_URI, nullptr, 0}});
  power_cycle_terminal();
  sell("400");
  txn_ids.push_back(static_cast<std::uint32_t>(shop_int("transaction.id")));
  power_cycle_terminal();
  sell("500");
  txn_ids.push_back(static_cast<std::uint32_t>(shop_int("transaction.id")));

  EXPECT_TRUE(increasing(txn_ids));
  const std::vector<std::uint32_t> logins = login_ids(gateway_log());
  EXPECT_GE(logins.size(), logins_before + 2) << gateway_log();
  EXPECT_TRUE(increasing(logins));
  EXPECT_EQ(posts_to("/vas/txn"), 5u);
}

// The start after the cut opens on the start page with the crash notice and
// its keys; 2 prints the system log, and the page then goes on without the
// notice.
TEST_F(MerchantIds, TheStartAfterAKillShowsTheCrashNotice) {
  ASSERT_EQ(sales_then_a_kill().size(), 3u) << "the child never reached the approved screen";

  ASSERT_EQ(CvbrPowerOn(), 0);
  e2e::configure_network();
  EXPECT_EQ(text("err.check_crash"), "1");
  std::string notice, keys;
  std::size_t paper_before = 0;
  run(shop::kSaleUri, {{CVBR_CRASH_NOTICE_URI,
                        [&] {
                          notice = text("cvbr.start_notice");
                          keys = text("cvbr.start_notice_keys");
                          paper_before = paper.lines.size();
                        },
                        e2e::key('2')},
                       {"emb://embedded.tml#main", nullptr, 0}});
  EXPECT_EQ(notice, "Quillet exit abnormally.\nSend system log ?");
  EXPECT_EQ(keys, "2 Print the system log\nOK, STOP or a digit: go on");
  EXPECT_EQ(text("err.check_crash"), "0");
  EXPECT_GT(paper.inked_lines(), 0u);
  EXPECT_GT(paper.lines.size(), paper_before + 20);
  // The notice's lines are drawn above the terminal's, more than the start
  // page that follows shows.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_GT(inked(shown[0]), inked(shown[1]) + 100);
  EXPECT_EQ(text("cvbr.start_notice"), "");
}

}  // namespace
