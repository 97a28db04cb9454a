// The shop's barcode and call pages, served by the test gateway to a
// terminal it configured, with the simulator's own barcode list and message
// service read from the shop's files in "common".
#include <gtest/gtest.h>

#include <QObject>
#include <QString>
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
  run(kScanUri, {{page, nullptr, 0, [&] { scan(barcodes, "Order ORDER-2026-0042"); }},
                 {page + "#form", [&] { in_field = shop_text("scan.order"); }, e2e::kRawEnter},
                 {page + "#done", nullptr, 0}});
  EXPECT_EQ(in_field, "ORDER-2026-0042");
  EXPECT_EQ(shop_text("imager.code_id"), "j");
  EXPECT_EQ(shop_text("imager.aim_id"), "]C");
  EXPECT_EQ(shop_text("imager.aim_modifier"), "0");
  // The form sent the field on with its value.
  EXPECT_EQ(shop_text("scan.order"), "ORDER-2026-0042");
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_NE(shown[1], shown[0]);
}

TEST_F(ShopScanCall, TheCalledApplicationsAnswerIsShown) {
  start_message_service();
  const std::string page = kCallUri;
  run(kCallUri, {{page, nullptr, e2e::kRawEnter}, {page + "#answer", nullptr, 0}});
  EXPECT_EQ(shop_text("call.greeting"), "Welcome back, 4711");
  EXPECT_EQ(shop_int("call.points"), 250);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[1], shown[0]);
  // The monitor shows the page's variables going to the application, and
  // the answer coming back.
  ASSERT_EQ(monitor_.size(), 1u);
  const std::string sent = monitor_[0].sent.toStdString();
  for (const char* line : {"amgSend to loyalty:", "\"call.customer\":string = \"4711\"",
                           "\"call.amount\":integer = \"1234\""})
    EXPECT_NE(sent.find(line), std::string::npos) << sent;
  const std::string answer = monitor_[0].answer.toStdString();
  for (const char* line : {"\"call.points\":integer = \"250\"", "\"call.greeting\":string = \"Welcome back, 4711\""})
    EXPECT_NE(answer.find(line), std::string::npos) << answer;
}

}  // namespace
