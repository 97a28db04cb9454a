// A blank terminal as a merchant starts it: its initialisation from the
// built-in menu says how it went, and a normal start and PIN entry leave no
// error in the trace.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platforms/simulator/gui/emv_config.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/smc_reader.h"
#include "tests/resources/shop_fixture.h"

namespace {

using shop::ShopTest;

class MerchantStart : public ShopTest {
 protected:
  void TearDown() override {
    icc_remove();
    ShopTest::TearDown();
  }

  // The trace file of the run, on the simulated disk.
  std::string trace() const { return read_host(root_ / "tracelog"); }

  // The trace's lines of severity ERR.
  static std::vector<std::string> error_lines(const std::string& trace) {
    static const std::regex kError(R"(^\d\d:\d\d:\d\d\.\d+ +\S+ +ERR\b.*$)");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), kError, std::regex_constants::match_default);
         it != std::sregex_iterator(); ++it)
      out.push_back(it->str());
    return out;
  }
};

// From a blank terminal: power-on, initialisation, and a chip sale with its
// PIN typed on the keypad. Nothing of it is an error.
TEST_F(MerchantStart, ABlankStartAndAPinEntryWriteNoErrorLine) {
  ASSERT_EQ(init_icc_reader(), 0);
  initialise_blank_terminal();
  const std::string pin = "Shop:///vas/shop/chip.tml#pin";
  run(shop::kSaleUri, then(amount_typed("1234"), {{sale_at("card"), nullptr, 0, [] { icc_insert("Shop PIN card"); }},
                                                  {pin, nullptr, e2e::key('1')},
                                                  {pin, nullptr, e2e::key('2')},
                                                  {pin, nullptr, e2e::key('3')},
                                                  {pin, nullptr, e2e::key('4')},
                                                  {pin, nullptr, HMI_KEY_ENTER},
                                                  {sale_at("approved"), nullptr, e2e::key('1')},
                                                  {"Shop:///vas/shop/chip.tml#remove", nullptr, 0, [] { icc_remove(); }},
                                                  {shop::kStartMenu, nullptr, 0}}));
  EXPECT_EQ(text("card.pin.first_key_to"), "15");
  EXPECT_EQ(text("card.pin.inter_key_to"), "15");
  const std::string lines = trace();
  ASSERT_NE(lines.find("Blank terminal detected"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("Fatal HTTP cache error"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("-33106"), std::string::npos) << lines;
  for (const std::string& line : error_lines(lines)) ADD_FAILURE() << line;
}

// Menu 6 says how the initialisation went: done, or failed with the error.
TEST_F(MerchantStart, TheMenuSaysWhetherTheInitialisationSucceeded) {
  ASSERT_EQ(CvbrPowerOn(), 0);
  e2e::configure_network();
  // Nobody answers at the address of the initialisation list.
  e2e::set_setting("cvgw.init_list", "127.0.0.1:1");
  e2e::set_setting("cvgw.def_ip_ports", "127.0.0.1:1");
  e2e::set_setting("cvbr.pin_init", "1234");
  std::string failure;
  run(CVBR_EMBEDDED_URI, {{"emb://embedded.tml", nullptr, e2e::key('1')},
                          {"emb://e_menu.tml", nullptr, e2e::key('6')},
                          {"emb://e_menu.tml#init_failed", [&] { failure = text("err.description"); }, e2e::kRawEnter},
                          {"emb://e_menu.tml#menu", nullptr, 0}});
  EXPECT_EQ(text("terminal.password"), "");
  EXPECT_FALSE(failure.empty());
  EXPECT_NE(failure, "OK");
  EXPECT_NE(text("err.code.high"), "0");

  // With the gateway there, the same menu says it is done.
  const std::string item = "127.0.0.1:" + std::to_string(gateway_->port());
  e2e::set_setting("cvgw.init_list", item);
  e2e::set_setting("cvgw.def_ip_ports", item);
  shown.clear();
  run(CVBR_EMBEDDED_URI, {{"emb://embedded.tml", nullptr, e2e::key('1')},
                          {"emb://e_menu.tml", nullptr, e2e::key('6')},
                          {"emb://e_menu.tml#init_done", nullptr, e2e::kRawEnter},
                          {"emb://embedded.tml", nullptr, 0}});
  EXPECT_EQ(text("terminal.password"), "pw");
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_NE(shown[2], shown[3]);
  EXPECT_GT(inked(shown[2]), 100u);
}

}  // namespace
