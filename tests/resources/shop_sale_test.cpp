// The shop's sale as a merchant meets it on a blank terminal that the test
// gateway initialises and configures.
#include <gtest/gtest.h>

#include <string>

#include "tests/resources/shop_fixture.h"
#include "varlib/varlib.h"
#include "utils/common/errors.h"

namespace {

using shop::ShopTest;

// The blank terminal takes its password, then its configuration: the
// service list into the store at once, the shop's card tables into the
// configuration storage "c:/cfgm" with the shop's first page, which is the
// sale.
TEST_F(ShopTest, BlankTerminalTakesItsConfigurationAndShowsTheSale) {
  initialise_blank_terminal();
  run(shop::kSaleUri, {{shop::kSaleUri, nullptr, 0}});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_GT(e2e::EndToEnd::inked(shown[0]), 200u);
  // The service list as the store keeps it, naming the shop.
  auto list = VarlibRead(system_scope, "cvbr.sm.cfg");
  ASSERT_TRUE(list);
  const auto* services = static_cast<const tml_opaque*>(*list);
  ASSERT_NE(services, nullptr);
  const std::string bytes(reinterpret_cast<const char*>(services->bytes), services->length);
  EXPECT_NE(bytes.find("Shop"), std::string::npos);
  // Each card table of the shop.
  const auto cfgm = root_ / "cfgm";
  ASSERT_TRUE(e2e::fs::is_directory(cfgm));
  std::string tables;
  for (const auto& entry : e2e::fs::recursive_directory_iterator(cfgm))
    tables += entry.path().filename().string() + " ";
  for (const char* table : {"mib", "mtb", "mcb", "mrb"}) EXPECT_NE(tables.find(table), std::string::npos) << tables;
  const std::string log = gateway_log();
  for (const char* object : {"mag-card-configuration", "iccemv-configuration", "hotcardlist-configuration"})
    EXPECT_NE(log.find(object), std::string::npos) << object;
}

// The good card pays: swiped, checked, posted, approved, confirmed on a key,
// printed; the totals grow by the sale. The post and the receipt show the
// card number masked; the receipt the amount in euro.
TEST_F(ShopTest, TheGoodCardPaysBySwipe) {
  initialise_blank_terminal();
  const std::size_t paper_before = paper.lines.size();
  sell("1234");
  EXPECT_EQ(posts_to("/vas/txn"), 1u) << gateway_log();
  EXPECT_NE(gateway_log().find("400000******7899"), std::string::npos);
  EXPECT_EQ(gateway_log().find("4000001234567899"), std::string::npos);
  EXPECT_EQ(shop_text("transaction.authcode"), "A12345");
  EXPECT_EQ(totals(), (Totals{1, 1234}));
  ASSERT_GT(paper.lines.size(), paper_before);
  EXPECT_TRUE(e2e::same_as_approved(e2e::paper_picture(paper, paper_before), "shop_swipe_receipt"));
}

// A refused card shows why on the refusal screen, and nothing is posted.
TEST_F(ShopTest, TheParsersRiskChecksRefuseHotListedAndExpiredCards) {
  initialise_blank_terminal();
  struct Case {
    const char* card;
    const char* reason;
    int code;
  };
  const Case cases[] = {{"Hot-listed card", "Card found in Hot Card List", -32742},
                        {"Expired card", "Card is expired", -32712}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    run(shop::kSaleUri, then(amount_typed("500"), {{sale_at("card"), nullptr, 0, swipe(c.card)},
                                                   {sale_at("refused"), nullptr, 0}}));
    EXPECT_EQ(shop_text("shop.refusal"), c.reason);
    EXPECT_EQ(cvbr_strerror(c.code), std::string(c.reason));
  }
  EXPECT_EQ(posts_to("/vas/txn"), 0u);
  EXPECT_EQ(totals(), Totals{});
}

}  // namespace
