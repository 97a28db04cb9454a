/*
 * Tests the question that asks for a risk management verdict, and its effect on a payment.
 * askVerdict runs a modal dialog and does not return until it ends, so an answer is first armed
 * with when_modal, whose timer then acts from inside the dialog's own event loop. RiskDialog asks
 * the question directly, its death variant removes buttons from the layout, and
 * RiskDialogInPayment lets the payment's analysis bring the question up.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <cstdlib>

#include "platforms/simulator/gui/risk_mgmt_handler.h"
#include "platforms/simulator/gui/skinned_dialog.h"
#include "platforms/simulator/gui/terminal_settings.h"
#include "platforms/simulator/gui/terminal_widget.h"
#include "platforms/simulator/gui/window_construction.h"
#include "platforms/simulator/gui/window_globals.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "tests/platforms/simulator/gui/windows/modal_answer.h"
#include "tests/platforms/simulator/gui/windows/window_fixture.h"
#include "tests/platforms/simulator/simulation/emv_kernel_fixture.h"
#include "tests/platforms/simulator/gui/windows/approved_picture.h"
#include "utils/common/container_of.h"

namespace {

class RiskDialog : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    start(8550);
    ASSERT_EQ(init_qt(), 0);
    pump();
  }

  // The settings go before the terminal window, since they keep windows for saving. The remaining
  // globals are only cleared here, so that the next test does not find stale pointers in them.
  void TearDown() override {
    delete risk_mgmt;
    risk_mgmt = nullptr;
    delete psettings;
    psettings = nullptr;
    delete pTermWidget;
    pTermWidget = nullptr;
    displays[0] = nullptr;
    printWidget = nullptr;
    WindowTest::TearDown();
  }

  // Asks, and answers with `act` once the question stands.
  static icc_verdict ask(int again, std::function<void(SkinnedDialog*)> act) {
    // Must come before askVerdict, which blocks. The returned timer can be dropped, as it deletes
    // itself once it has acted.
    when_modal<SkinnedDialog>(std::move(act));
    return risk_mgmt->askVerdict(again);
  }

  // Builds the action for ask(). The lambda returns nothing, which ASSERT_NE requires, and keeps
  // only the pointer to the label, so callers pass literals.
  static std::function<void(SkinnedDialog*)> click(const char* label) {
    return [label](SkinnedDialog* d) {
      QAbstractButton* b = button_labelled(d, QString::fromLatin1(label));
      ASSERT_NE(b, nullptr) << label;
      b->click();
    };
  }
};

TEST_F(RiskDialog, AnswersAsChosen) {
  EXPECT_EQ(ask(0, click("online")), ICC_ONLINE);
  EXPECT_EQ(ask(0, click("offline")), ICC_OFFLINE);
  EXPECT_EQ(ask(0, click("decline")), ICC_DECLINE);
}

TEST_F(RiskDialog, ClosedWithoutAnswerDeclines) {
  // Answered with online first, so that a verdict left over from the last question would show
  // below as ICC_ONLINE instead of a decline.
  EXPECT_EQ(ask(0, click("online")), ICC_ONLINE);
  const icc_verdict v = ask(0, [](SkinnedDialog* d) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(d, &escape);
  });
  EXPECT_EQ(v, ICC_DECLINE);
  EXPECT_EQ(ask(0, [](SkinnedDialog* d) { d->close(); }), ICC_DECLINE);
}

TEST_F(RiskDialog, QuestionAsShown) {
  const icc_verdict v = ask(0, [](SkinnedDialog* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Risk managment"));
    EXPECT_TRUE(d->isModal());
    auto* label = d->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Risk management decision:"));
    EXPECT_EQ(label->geometry(), QRect(20, 20, 180, 50));
    expect_approved_picture(d->grab().toImage(), "risk_mgmt_dialog");
    // The checks alone would leave the question standing; only an answer lets askVerdict return.
    click("decline")(d);
  });
  EXPECT_EQ(v, ICC_DECLINE);
}

TEST_F(RiskDialog, AfterACommunicationFailureNoOnline) {
  // A nonzero argument asks again after a failure: another text, and no online button to choose.
  const icc_verdict v = ask(1, [](SkinnedDialog* d) {
    auto* label = d->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("Communication failure.")));
    EXPECT_EQ(button_labelled(d, QStringLiteral("online")), nullptr);
    click("offline")(d);
  });
  EXPECT_EQ(v, ICC_OFFLINE);
}

class RiskDialogDeath : public RiskDialog {
 protected:
  void SetUp() override {
    // In this style the child process runs the test binary anew up to the death statement, set-up
    // included, and does not fork with Qt already running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RiskDialog::SetUp();
  }
};

TEST_F(RiskDialogDeath, MissingButtonsEndTheSimulator) {
  for (const char* function : {"RISKMGTOffline", "RISKMGTDecline", "RISKMGTOnline"}) {
    // Only the child renames the button and sets the variable, so the next round finds the layout
    // whole and one button at a time is missing.
    EXPECT_EXIT(
        {
          ::setenv("ZUK_SIM_UNATTENDED", "1", 1);
          for (list_head* p = etl.sim_sdbutton_lh.next; p != &etl.sim_sdbutton_lh; p = p->next) {
            // The list links the joint member inside each term_button; this steps back from the
            // member to the button around it.
            term_button* b = ZUK_CONTAINER_OF(p, term_button, joint);
            if (b->function == function) b->function = "gone";
          }
          risk_mgmt->askVerdict(0);
        },
        ::testing::ExitedWithCode(255), "RiskManagementHAndler: No sdbutton in RiskManagment dialog")
        << function;
  }
}


// The question asked by the kernel itself, the card taken out while it stands.
class RiskDialogInPayment : public emv_test::EmvPayment {
 protected:
  // Not based on WindowTest, so the desktop size, the model and the layout are set up here. The
  // window glue is installed after the base set-up, and once more after the base tear-down, so
  // that it is in place whatever the base did.
  void SetUp() override {
    EmvPayment::SetUp();
    sim_glue_install_windows();
    sinfo = {1280, 1024};
    etl.model = 8550;
    ASSERT_EQ(init_hmi(), 0);
    ASSERT_EQ(init_terminal_layout_config(), 0);
    ASSERT_EQ(init_qt(), 0);
  }
  void TearDown() override {
    delete risk_mgmt;
    risk_mgmt = nullptr;
    delete pTermWidget;
    pTermWidget = nullptr;
    displays[0] = nullptr;
    printWidget = nullptr;
    sinfo = {0, 0};
    EmvPayment::TearDown();
    sim_glue_install_windows();
  }
};

TEST_F(RiskDialogInPayment, CardTakenOutWhileAsked) {
  // This policy leaves the verdict to the user, so analyse() below opens the dialog. The answer
  // has to be armed before that call.
  app->policy = ICC_POLICY_ASK;
  run_to_validation(100);
  when_modal<SkinnedDialog>([](SkinnedDialog* d) {
    // Taken out before the click: the online answer still arrives, but without a card the analysis
    // must end in an error.
    icc_remove();
    if (QAbstractButton* b = button_labelled(d, QStringLiteral("online"))) b->click();
  });
  EXPECT_EQ(analyse(), AMG_ERR_CARD_PROCESSING);
}

TEST_F(RiskDialogInPayment, AnswerDecides) {
  app->policy = ICC_POLICY_ASK;
  run_to_validation(100);
  when_modal<SkinnedDialog>([](SkinnedDialog* d) {
    if (QAbstractButton* b = button_labelled(d, QStringLiteral("offline"))) b->click();
  });
  ASSERT_EQ(analyse(), 0);
  EXPECT_EQ(state(), 10);
}

}  // namespace
