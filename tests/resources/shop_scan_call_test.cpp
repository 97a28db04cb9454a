// The shop's barcode and call pages, served by the test gateway to a
// terminal it configured, with the simulator's own barcode list and message
// service read from the shop's files in "common".
#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "platforms/simulator/gui/amg_handler.h"
#include "platforms/simulator/gui/glue/sim_messages.h"
#include "platforms/simulator/gui/imager_config.h"
#include "platforms/simulator/simulation/imager.h"
#include "tests/resources/shop_fixture.h"

namespace {

inline constexpr const char* kScanUri = "Shop:///vas/shop/scan.tml";
inline constexpr const char* kCallUri = "Shop:///vas/shop/call.tml";

// What the simulator's message monitor shows for one exchange: the message
// the terminal sent, and the answer the next receive hands back.
struct MonitorEntry {
  QString sent;
  QString answer;
};

class ShopScanCall : public shop::ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    initialise_blank_terminal();
  }
  void TearDown() override {
    sim_set_message_service(nullptr);
    ShopTest::TearDown();
  }

  std::string common_file(const char* name) const { return (root_ / "common" / name).string(); }

  // The simulator's message service on its answers file, recording what
  // its monitor box shows.
  void start_message_service() {
    ASSERT_TRUE(messages_.loadConfig(QString::fromStdString(common_file("amg.xml"))));
    QObject::connect(&messages_, &AmgHandler::showSendData,
                     [this](const QString& sent) { monitor_.push_back({sent, messages_.showReceivedMessage()}); });
    sim_set_message_service(&messages_);
  }

  AmgHandler messages_;
  std::vector<MonitorEntry> monitor_;
};

// SCAN with the barcode of that name, as the barcode dialog hands the
// chosen one to the imager.
void scan(const BarcodeList& list, const char* name) {
  ASSERT_TRUE(zuk::sim::imager_state().trigger_on) << "the imager is not reading";
  const Barcode* barcode = list.find(QString::fromLatin1(name));
  ASSERT_NE(barcode, nullptr) << name;
  imager_scan(barcode->hhp_id.toLatin1().constData(), barcode->aim_id.toLatin1().constData(),
              barcode->value.toLatin1().constData());
}

TEST_F(ShopScanCall, AScannedBarcodeFillsTheFormsField) {
  BarcodeList barcodes;
  ASSERT_TRUE(load_imager_config(QString::fromStdString(common_file("imager.xml")), barcodes));
  const std::string page = kScanUri;
  std::string in_field;
  run(kScanUri, {{page + "#read", nullptr, 0, [&] { scan(barcodes, "Order ORDER-2026-0042"); }},
                 {page + "#form", [&] { in_field = shop_text("scan.order"); }, e2e::kRawEnter},
                 {page + "#done", nullptr, e2e::key('1')},
                 {shop::kStartMenu, nullptr, 0}});
  EXPECT_EQ(in_field, "ORDER-2026-0042");
  EXPECT_EQ(shop_text("imager.code_id"), "j");
  EXPECT_EQ(shop_text("imager.aim_id"), "]C");
  EXPECT_EQ(shop_text("imager.aim_modifier"), "0");
  // The form sent the field on with its value.
  EXPECT_EQ(shop_text("scan.order"), "ORDER-2026-0042");
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_NE(shown[1], shown[0]);
}

// Without a barcode reader (6780) the scan page opens its form at once, and
// the merchant types the order on the keypad.
TEST_F(ShopScanCall, WithoutABarcodeReaderTheOrderIsTyped) {
  power_cycle_terminal(6780);
  const std::string page = kScanUri;
  run(kScanUri, {{page + "#form", [] { EXPECT_FALSE(zuk::sim::imager_state().trigger_on); }, e2e::key('4')},
                 {page + "#form", nullptr, e2e::key('2')},
                 {page + "#form", nullptr, raw_key(CVBR_KEY_ENTER)},
                 {page + "#done", nullptr, e2e::key('1')},
                 {shop::kStartMenu, nullptr, 0}});
  EXPECT_EQ(shop_text("scan.order"), "42");
}

// The loyalty call asks the application twice, on two screens (the
// customer, then the amount), and shows its answers; the merchant makes it
// again from the shop's start page in the same run, and it is answered
// again.
TEST_F(ShopScanCall, TheCalledApplicationAnswersEveryCall) {
  start_message_service();
  const std::string page = kCallUri;
  const int down = raw_key(CVBR_KEY_DOWN);
  const int enter = raw_key(CVBR_KEY_ENTER);
  std::vector<std::string> greetings;
  std::vector<std::int32_t> points;
  const auto answered = [&] {
    greetings.push_back(shop_text("call.greeting"));
    points.push_back(shop_int("call.points"));
    // Ready for the next call to set them again.
    ASSERT_EQ(cvbr_var_set_text(shop_scope(), "call.greeting", "No answer yet"), 0);
  };
  run(kCallUri, {{page, nullptr, enter},
                 {page + "#answer", answered, enter},
                 {shop::kStartMenu, nullptr, down},  // to "Scan an order"
                 {shop::kStartMenu, nullptr, down},  // to "Loyalty"
                 {shop::kStartMenu, nullptr, enter},
                 {page, nullptr, enter},
                 {page + "#answer", answered, enter},
                 {shop::kStartMenu, nullptr, 0}});
  EXPECT_EQ(greetings, (std::vector<std::string>{"Welcome back, 4711", "Welcome back, 4711"}));
  EXPECT_EQ(points, (std::vector<std::int32_t>{250, 250}));
  EXPECT_NE(shown[1], shown[0]);
  // The monitor shows the page's variables going to the application, and
  // the answer coming back, for each of the two exchanges of each call.
  ASSERT_EQ(monitor_.size(), 4u);
  for (std::size_t call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    const std::string asked = monitor_[2 * call].sent.toStdString();
    for (const char* line : {"amgSend to loyalty:", "\"call.customer\":string = \"4711\""})
      EXPECT_NE(asked.find(line), std::string::npos) << asked;
    EXPECT_EQ(asked.find("call.amount"), std::string::npos) << asked;
    const std::string greeting = monitor_[2 * call].answer.toStdString();
    EXPECT_NE(greeting.find("\"call.greeting\":string = \"Welcome back, 4711\""), std::string::npos) << greeting;
    const std::string credited = monitor_[2 * call + 1].sent.toStdString();
    for (const char* line : {"\"call.customer\":string = \"4711\"", "\"call.amount\":integer = \"1234\""})
      EXPECT_NE(credited.find(line), std::string::npos) << credited;
    const std::string credit = monitor_[2 * call + 1].answer.toStdString();
    EXPECT_NE(credit.find("\"call.points\":integer = \"250\""), std::string::npos) << credit;
  }
}

}  // namespace
