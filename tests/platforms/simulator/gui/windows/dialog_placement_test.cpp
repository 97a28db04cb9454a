#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDomDocument>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRect>

#include <array>
#include <fstream>
#include <string>

#include "platforms/simulator/gui/dialog_placement.h"
#include "platforms/simulator/gui/emv_handler.h"
#include "platforms/simulator/gui/printer_widget.h"
#include "platforms/simulator/gui/skinned_dialog.h"
#include "platforms/simulator/gui/terminal_settings.h"
#include "platforms/simulator/gui/terminal_widget.h"
#include "platforms/simulator/gui/window_construction.h"
#include "platforms/simulator/simulation/smc_reader.h"
#include "tests/platforms/simulator/gui/windows/approved_picture.h"
#include "tests/platforms/simulator/gui/windows/window_fixture.h"
#include "tests/platforms/simulator/simulation/icc_test_cards.h"
#include "utils/common/container_of.h"

namespace {

const QRect kDesktop(0, 0, 1280, 1024);
const QRect kTerminal(200, 50, 250, 500);  // right edge 449, bottom 549
const QRect kPrinter(550, 50, 409, 499);   // right edge 958, bottom 548

TEST(PlaceClearOf, KeepsAFreePlaceElseTheNearestFreeOneBeside) {
  struct Case {
    const char* name;
    QRect wanted;
    QPoint expected;
  };
  const Case cases[] = {
      {"free", {600, 600, 266, 100}, {600, 600}},
      {"over the paper: below it", {600, 200, 266, 100}, {600, 557}},
      {"over the paper's right edge: right of it", {900, 100, 266, 100}, {967, 100}},
      {"over the keys: left of them", {150, 300, 90, 100}, {102, 300}},
      {"between them, too wide: below both", {400, 300, 266, 100}, {400, 557}},
      {"off the desktop's foot", {600, 990, 266, 100}, {600, 924}},
      {"off the desktop's right edge", {1200, 600, 266, 100}, {1014, 600}},
  };
  const std::array<QRect, 2> windows{kTerminal, kPrinter};
  for (const Case& c : cases)
    EXPECT_EQ(place_clear_of(c.wanted, windows, kDesktop), c.expected) << c.name;
}

TEST(PlaceClearOf, NoFreePlaceKeepsTheWantedOne) {
  const std::array<QRect, 1> everything{QRect(0, 0, 1280, 1024)};
  EXPECT_EQ(place_clear_of(QRect(30, 40, 266, 100), everything, kDesktop), QPoint(30, 40));
  // No desktop known: nothing to go by.
  const std::array<QRect, 2> windows{kTerminal, kPrinter};
  EXPECT_EQ(place_clear_of(QRect(600, 200, 266, 100), windows, QRect()), QPoint(600, 200));
}

TEST(PlaceClearOf, MissingWindowsAreIgnored) {
  const std::array<QRect, 2> no_printer{kTerminal, QRect()};
  EXPECT_EQ(place_clear_of(QRect(600, 200, 266, 100), no_printer, kDesktop), QPoint(600, 200));
}

// The chip card's eject dialog, which stays up while the card is in, on the
// terminal models the simulator is used with most.
class EjectPlacement : public WindowTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    start(GetParam());
  }

  void TearDown() override {
    delete handler;
    delete psettings;
    psettings = nullptr;
    delete pTermWidget;  // with the dialogs and the printer window
    pTermWidget = nullptr;
    displays[0] = nullptr;
    printWidget = nullptr;
    WindowTest::TearDown();
  }

  // The windows built as at start-up, with the eject dialog's saved place.
  void open_windows(const char* eject_attributes) {
    std::ofstream("cv.xml") << "<cv><widgets><Terminal/><Printer/><EMV_Cards_Eject " << eject_attributes
                            << "/></widgets><model value=\"" << GetParam() << "\"/></cv>";
    psettings = new TerminalSettings("cv.xml");
    ASSERT_EQ(init_qt(), 0);
    pump();
  }

  SkinnedDialog* insert_card() {
    icc_test::use_cards({"Visa"});
    handler->insert();
    pump();
    auto* reader = pTermWidget->findChild<SkinnedDialog*>(QStringLiteral("ICC card reader"));
    if (reader == nullptr) return nullptr;
    button_of("ICCInsert")->click();
    pump();
    return pTermWidget->findChild<SkinnedDialog*>(QStringLiteral("ICC card eject"));
  }

  static QAbstractButton* button_of(const char* function) {
    for (list_head* p = etl.sim_sdbutton_lh.next; p != &etl.sim_sdbutton_lh; p = p->next) {
      term_button* b = ZUK_CONTAINER_OF(p, term_button, joint);
      if (b->function == function) return static_cast<QAbstractButton*>(b->widget);
    }
    return nullptr;
  }

  // Neither covers the terminal or the paper nor is covered by them, and
  // lies whole on the desktop.
  static void expect_clear(const SkinnedDialog* eject) {
    // The place the dialog was given, with its size: a frame, where there
    // is one, is the window system's.
    const QRect area(eject->pos(), eject->size());
    EXPECT_TRUE(QRect(0, 0, sinfo.smaxx, sinfo.smaxy).contains(area)) << area.x() << "," << area.y();
    EXPECT_FALSE(area.intersects(pTermWidget->frameGeometry())) << area.x() << "," << area.y();
    if (printWidget != nullptr) {  // the 6780 has none
      EXPECT_FALSE(area.intersects(printWidget->frameGeometry())) << area.x() << "," << area.y();
    }
  }

  EmvHandler* handler = new EmvHandler;
};

TEST_P(EjectPlacement, FirstOpeningLeavesTheTerminalAndThePaperFree) {
  open_windows("");
  SkinnedDialog* eject = insert_card();
  ASSERT_NE(eject, nullptr);
  EXPECT_TRUE(eject->isVisible());
  expect_clear(eject);
}

TEST_P(EjectPlacement, ASavedPlaceOverThePaperOrTheKeysOrOffTheDesktopMovesBeside) {
  open_windows("");
  const QPoint keys = pTermWidget->frameGeometry().center();
  const QPoint paper = printWidget != nullptr ? printWidget->frameGeometry().center() : keys;
  const struct {
    const char* name;
    QPoint saved;
  } cases[] = {{"paper", paper}, {"keys", keys}, {"far off", {5000, -300}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDomElement element = psettings->GetEMVCardEjectSettings();
    element.setAttribute(QStringLiteral("x"), c.saved.x());
    element.setAttribute(QStringLiteral("y"), c.saved.y());
    // A dialog made afresh, as at the next start.
    SkinnedDialog eject(pTermWidget, QStringLiteral("ICC card eject"));
    eject.setSettings(element);
    eject.show();
    pump();
    expect_clear(&eject);
  }
}

TEST_P(EjectPlacement, AFreeSavedPlaceIsKept) {
  // Below the terminal on the offscreen desktop of 800 x 800.
  open_windows("x=\"30\" y=\"600\"");
  SkinnedDialog* eject = insert_card();
  ASSERT_NE(eject, nullptr);
  EXPECT_EQ(eject->pos(), QPoint(30, 600));
}

TEST_P(EjectPlacement, TheWindowsAsTheUserSeesThem) {
  // Saved over the paper (8550) or the keys (6780).
  open_windows(GetParam() == 8550 ? "x=\"600\" y=\"250\"" : "x=\"300\" y=\"400\"");
  ASSERT_NE(insert_card(), nullptr);
  SkinnedDialog* eject = pTermWidget->findChild<SkinnedDialog*>(QStringLiteral("ICC card eject"));
  // The windows drawn as they are stacked once the card is in: the terminal,
  // raised for the keys, last; the part of the desktop they take.
  QList<QWidget*> stacked{eject, pTermWidget};
  if (printWidget != nullptr) stacked.prepend(printWidget);
  QRect taken;
  for (const QWidget* window : stacked) taken = taken.united(window->frameGeometry());
  QImage desktop(taken.size(), QImage::Format_RGB32);
  desktop.fill(Qt::black);
  QPainter painter(&desktop);
  for (QWidget* window : stacked) painter.drawPixmap(window->pos() - taken.topLeft(), window->grab());
  painter.end();
  expect_approved_picture(desktop, ("eject_placement_" + std::to_string(GetParam())).c_str());
}

INSTANTIATE_TEST_SUITE_P(Models, EjectPlacement, ::testing::Values(8550, 6780));

}  // namespace
