// The shop's sale as a merchant meets it on a blank terminal that the test
// gateway initialises and configures.
#include <gtest/gtest.h>

#include <string>

#include "tests/resources/shop_fixture.h"
#include "varlib/varlib.h"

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

}  // namespace
