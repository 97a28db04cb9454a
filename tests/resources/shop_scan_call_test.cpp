// The shop's barcode and call pages on a simulated model 8550, with the
// simulator's own barcode list and message service read from the files the
// shop's tests lay out in "common".
#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "browser/cvbr/engine/cvbr_main.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "platforms/simulator/gui/amg_handler.h"
#include "platforms/simulator/gui/glue/sim_messages.h"
#include "platforms/simulator/gui/imager_config.h"
#include "platforms/simulator/simulation/imager.h"
#include "platforms/simulator/simulation/terminal_identity.h"
#include "tests/platforms/terminal/hmi_fixture.h"
#include "tml_cases.h"
#include "utils/common/common_globals.h"

namespace {

namespace fs = std::filesystem;

struct RunEnded {};

// One screen of a run: check it, then press `key`, or act instead; an act
// that answers false is tried again at the next wait. Key 0 and no act end
// the run.
struct ShopStep {
  std::string uri;
  std::function<void()> check;
  int key = 0;
  std::function<bool()> act = nullptr;
};

// What the simulator's message monitor shows for one exchange: the message
// the terminal sent, and the answer the next receive hands back.
struct MonitorEntry {
  QString sent;
  QString answer;
};

class ShopScanCall : public HmiWrapperTest {
 protected:
  void SetUp() override {
    HmiWrapperTest::SetUp();
    for (const char* dir : {"emb", "font", "images"})
      fs::copy(fs::path(ZUK_PROGRAM_DIR) / dir, root_ / dir, fs::copy_options::recursive);
    for (const tml_case_doc& c : tml_case_docs)
      write_host(root_ / "emb" / (std::string(c.name) + ".tml"), std::string(c.bytes, c.bytes + c.size));
    fs::copy(fs::path(ZUK_SHOP_SIMULATOR_DIR) / "common", root_ / "common", fs::copy_options::recursive);
    etl.model = 8550;
    zuk::sim::terminal_identity().reference_id = "ZUK-8550-SIM";
    ASSERT_EQ(init_hmi(), 0);
    ASSERT_EQ(CvbrPowerOn(), 0);
    // A configured terminal starts on any page it is asked for.
    ASSERT_EQ(cvbr_var_set_text(system_scope, "terminal.password", "shop"), 0);
  }

  void TearDown() override {
    sim_set_message_service(nullptr);
    CvbrTerminate();
    HmiWrapperTest::TearDown();
  }

  // The simulator's message service on the answers file, recording what its
  // monitor box shows.
  void start_message_service() {
    ASSERT_TRUE(messages_.loadConfig(QString::fromStdString((root_ / "common" / "amg.xml").string())));
    QObject::connect(&messages_, &AmgHandler::showSendData,
                     [this](const QString& sent) { monitor_.push_back({sent, messages_.showReceivedMessage()}); });
    sim_set_message_service(&messages_);
  }

  void run(const char* uri, std::vector<ShopStep> steps) {
    std::size_t next = 0;
    int idle = 0;
    pump.during_wait = [&](int) {
      if (next == steps.size() || ++idle > 2000) throw RunEnded{};
      const ShopStep& step = steps[next];
      if (text("cvbr.current_uri") != step.uri) return;
      idle = 0;
      if (step.check) step.check();
      if (step.act) {
        if (step.act()) ++next;
        return;
      }
      ++next;
      if (step.key == 0) throw RunEnded{};
      sim_key_pressed(0, step.key);
    };
    try {
      (void)CvbrRun(uri, nullptr, 0, nullptr, 0);
    } catch (const RunEnded&) {
    }
    pump.during_wait = nullptr;
    EXPECT_EQ(next, steps.size()) << "stopped on " << text("cvbr.current_uri");
  }

  static std::string text(const char* name) {
    auto v = cvbr_var_text(system_scope, name);
    return v ? *v : std::string("<error>");
  }

  AmgHandler messages_;
  std::vector<MonitorEntry> monitor_;
};

// The enter key of the 8550's keypad.
constexpr int kEnter = 69;

// SCAN with a barcode of the list, as the barcode dialog hands it to the
// imager; false while the imager is not yet switched on to read.
bool scan(const BarcodeList& list, const char* name) {
  if (!zuk::sim::imager_state().trigger_on) return false;
  const Barcode* barcode = list.find(QString::fromLatin1(name));
  if (barcode == nullptr) {
    ADD_FAILURE() << "no barcode " << name;
    return true;
  }
  imager_scan(barcode->hhp_id.toLatin1().constData(), barcode->aim_id.toLatin1().constData(),
              barcode->value.toLatin1().constData());
  return true;
}

TEST_F(ShopScanCall, AScannedBarcodeFillsTheFormsField) {
  BarcodeList barcodes;
  ASSERT_TRUE(load_imager_config(QString::fromStdString((root_ / "common" / "imager.xml").string()), barcodes));
  const std::string page = "emb://scan.tml";
  std::string shown_in_form;
  run(page.c_str(), {{page, nullptr, 0, [&] { return scan(barcodes, "Order ORDER-2026-0042"); }},
                     {page + "#form", [&] { shown_in_form = text("scan.order"); }, kEnter},
                     {page + "#done", nullptr, 0}});
  EXPECT_EQ(shown_in_form, "ORDER-2026-0042");
  EXPECT_EQ(text("imager.code_id"), "j");
  EXPECT_EQ(text("imager.aim_id"), "]C");
  EXPECT_EQ(text("imager.aim_modifier"), "0");
  EXPECT_EQ(text("imager.data"), "ORDER-2026-0042");
  // Sent on by the form as its field's value.
  EXPECT_EQ(text("scan.order"), "ORDER-2026-0042");
}

TEST_F(ShopScanCall, TheCalledApplicationsAnswerIsShown) {
  start_message_service();
  const std::string page = "emb://call.tml";
  run(page.c_str(), {{page, nullptr, kEnter}, {page + "#answer", nullptr, 0}});
  EXPECT_EQ(text("call.greeting"), "Welcome back, 4711");
  EXPECT_EQ(text("call.points"), "250");
  // The monitor shows the page's variables going to the application, and
  // the answer coming back.
  ASSERT_EQ(monitor_.size(), 1u);
  const std::string sent = monitor_[0].sent.toStdString();
  EXPECT_NE(sent.find("amgSend to loyalty:"), std::string::npos) << sent;
  EXPECT_NE(sent.find("\"call.customer\":string = \"4711\""), std::string::npos) << sent;
  EXPECT_NE(sent.find("\"call.amount\":integer = \"1234\""), std::string::npos) << sent;
  const std::string answer = monitor_[0].answer.toStdString();
  EXPECT_NE(answer.find("\"call.points\":integer = \"250\""), std::string::npos) << answer;
  EXPECT_NE(answer.find("\"call.greeting\":string = \"Welcome back, 4711\""), std::string::npos) << answer;
}

}  // namespace
