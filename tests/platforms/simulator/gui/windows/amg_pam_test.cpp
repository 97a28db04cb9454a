// The plug-in parsers over the simulated message service with its monitor
// box: the "pam" exchange answered from "amg.xml" for the current screen,
// and a "301" call, which the service cannot decode.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <fstream>
#include <vector>

#include "browser/parsers/card_parser.h"
#include "browser/parsers/pam/pam.h"
#include "platforms/simulator/gui/amg_gui.h"
#include "platforms/simulator/gui/amg_handler.h"
#include "tests/browser/services/manager/sm_fixture.h"

namespace {

// Closes each monitor box once it is open, keeping its text.
void close_boxes_soon(std::vector<QString>& texts) {
  // The timer fires once, so one call deals with one box. It must come before the code that opens
  // the box, and texts must outlive it.
  QTimer::singleShot(0, [&texts] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // With no box open texts stays empty, which the size checks in the tests then report.
    if (box == nullptr) return;
    texts.push_back(box->text());
    box->button(QMessageBox::Ok)->click();
  });
}

// Puts the simulated message service on top of the service manager's fixture, with a service
// "Shop" whose scope holds the variables to exchange.
class AmgPlugins : public ServiceManagerTest {
 protected:
  void SetUp() override {
    ServiceManagerTest::SetUp();
    // Both values differ from those declared below, 9 against 1 and "back" against "one", so
    // reading them later proves that the answer arrived.
    std::ofstream("amg.xml") << "<amg><screen name='pay'><message timeout='-1'>"
                                "<var name='a' type='integer' value='9'/><var name='c' type='string' value='back'/>"
                                "</message></screen></amg>";
    ASSERT_TRUE(handler_.loadConfig("amg.xml"));
    // Names the current screen; it has to match the screen name in the XML for that answer to be
    // chosen.
    ASSERT_EQ(0, declare_string(system_scope, "cvbr.current_uri", "pay"));
    previous_ = amgHandler;
    amgHandler = &handler_;
    gui_ = new AmgGui(nullptr);
    sim_set_message_service(&handler_);

    service_info* shop = add_service("Shop");
    ASSERT_NE(nullptr, shop);
    // do_single_parser is given no scope, so the service it works on must be the current one.
    service_set_current_id(shop->id.c_str());
    scope_ = scope_of(shop->id.c_str());
    ASSERT_NE(nullptr, scope_);
    // The name appears in the box as the receiver, and the list, split at semicolons, gives the
    // variables to send in their order.
    ASSERT_EQ(0, declare_string(scope_, "cvbr.3rdparty.app_name", "other"));
    ASSERT_EQ(0, declare_string(scope_, "cvbr.3rdparty.var_list", "a;c"));
    ASSERT_EQ(0, declare_int(scope_, "a", 1));
    ASSERT_EQ(0, declare_string(scope_, "c", "one"));
  }
  void TearDown() override {
    // Detached before the window is deleted; the base fixture, set up first, goes last.
    sim_set_message_service(nullptr);
    delete gui_;
    amgHandler = previous_;
    ServiceManagerTest::TearDown();
  }

  AmgHandler handler_;
  AmgHandler* previous_ = nullptr;
  AmgGui* gui_ = nullptr;
  tml_scope* scope_ = nullptr;
};

TEST_F(AmgPlugins, PamExchangesVariablesWithTheConfiguredAnswer) {
  std::vector<QString> shown;
  close_boxes_soon(shown);
  EXPECT_EQ(0, do_single_parser("pam", "read_data", 0));
  ASSERT_EQ(1u, shown.size());
  // Only the sent half is compared, as the box goes on with the answer.
  EXPECT_TRUE(shown[0].startsWith("amgSend to other:\n    \"a\":integer = \"1\"\n    \"c\":string = \"one\"\n"))
      << shown[0].toStdString();
  EXPECT_EQ(9, read_int(scope_, "a"));
  EXPECT_EQ("back", read_string(scope_, "c"));
}

TEST_F(AmgPlugins, APluginCallIsNotDecodedByTheSimulatedService) {
  std::vector<QString> shown;
  close_boxes_soon(shown);
  // An array, because the char* entries of out cannot point to a string literal.
  char x[] = "x";
  char* out[] = {x};
  // The message still gets its box, but no usable answer comes back, so the plug-in call ends as a
  // transport error.
  EXPECT_EQ(PAM_ERR_PLUGIN_TRANSPORT, run_plugin("addon", RUN_PG_ADDON, "secret", 0, nullptr, 1, out, scope_));
  EXPECT_EQ(1u, shown.size());
}

}  // namespace
