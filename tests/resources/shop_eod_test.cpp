// The shop's end of day: the totals reconciled with the gateway, which
// answers "failed" the first time and "ok" after.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "tests/resources/shop_fixture.h"
#include "utils/common/byte_order.h"

namespace {

using shop::ShopTest;

constexpr const char* kEodUri = "Shop:///vas/shop/eod.tml";

class ShopEndOfDay : public ShopTest {
 protected:
  // The end of day, from its page to the screen that follows it.
  void end_of_day() { run(kEodUri, {{std::string(kEodUri) + "#done", nullptr, 0}}); }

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

}  // namespace
