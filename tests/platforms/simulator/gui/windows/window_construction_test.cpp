/*
 * Builds the simulator's windows with init_qt() for several terminal models, then checks which
 * windows and buttons exist, which window is their parent and what clicking them does. The tests
 * work on shared globals: the button list in etl, pTermWidget, displays, printWidget and
 * psettings. A window test calls start_fresh() first, adds its own button records to the list if
 * it needs any, and only then calls init_qt(), which makes widgets from that list. The last test
 * builds no window and only reads the model from a settings file.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QStyle>

#include <fstream>
#include <string>

#include "platforms/simulator/gui/display_widget.h"
#include "platforms/simulator/gui/printer_widget.h"
#include "platforms/simulator/gui/terminal_keyboard_widget.h"
#include "platforms/simulator/gui/terminal_settings.h"
#include "platforms/simulator/gui/terminal_widget.h"
#include "platforms/simulator/gui/window_construction.h"
#include "tests/platforms/simulator/gui/windows/window_fixture.h"
#include "utils/common/container_of.h"

namespace {

class Construction : public WindowTest {
 protected:
  void TearDown() override {
    // The terminal window owns the display, the keypad and the printer window.
    delete pTermWidget;
    // The delete above took the child widgets with it, so these globals would dangle into the
    // power cycle and the next test if they were not cleared.
    pTermWidget = nullptr;
    displays[0] = nullptr;
    printWidget = nullptr;
    WindowTest::TearDown();
  }

  // The built-in layout's records outlive a power cycle (the program builds
  // its windows once); forget the buttons an earlier test made.
  static void start_fresh(int model) {
    start(model);
    // The list is circular and its head is not part of a button, so the walk stops on reaching the
    // head again and never converts it to a term_button.
    for (list_head* p = etl.sim_button_lh.next; p != &etl.sim_button_lh; p = p->next)
      ZUK_CONTAINER_OF(p, term_button, joint)->widget = nullptr;
  }

  // Null means that the layout has no record for the function. A record whose widget is null is a
  // different result: the layout knows the button but init_qt() made none, as for the printer
  // buttons on the 6550.
  static term_button* function_button(const char* function) {
    for (list_head* p = etl.sim_button_lh.next; p != &etl.sim_button_lh; p = p->next) {
      term_button* b = ZUK_CONTAINER_OF(p, term_button, joint);
      if (b->function == function) return b;
    }
    return nullptr;
  }
};

TEST_F(Construction, ModelWithPrinterAndTheBuiltInLayout) {
  start_fresh(8550);
  // Taken before init_qt() so that the last check can tell whether building the windows changed
  // the application's style.
  const QString style = QApplication::style()->name();
  ASSERT_EQ(init_qt(), 0);
  ASSERT_NE(pTermWidget, nullptr);
  EXPECT_TRUE(pTermWidget->isVisible());
  ASSERT_NE(displays[0], nullptr);
  EXPECT_EQ(displays[0]->parentWidget(), pTermWidget);
  EXPECT_EQ(displays[1], nullptr);
  // The display widget sized the window to the screen and the keypad.
  EXPECT_EQ(pTermWidget->size(), QSize(240 + 10, 240 + TerminalKeyboardWidget::height + 20));

  auto* keypad = pTermWidget->findChild<TerminalKeyboardWidget*>();
  ASSERT_NE(keypad, nullptr);
  EXPECT_EQ(keypad->palette().color(QPalette::Window), QColor(200, 220, 195));

  ASSERT_NE(printWidget, nullptr);
  EXPECT_TRUE(printWidget->isVisible());
  for (const char* f : {"ClearPrinter", "ClipPrinter"}) {
    const auto* button = static_cast<QWidget*>(function_button(f)->widget);
    ASSERT_NE(button, nullptr) << f;
    EXPECT_EQ(button->parentWidget(), printWidget) << f;
  }
  for (const char* f : {"SwipeCard", "InsertCard", "BarcodeScanner", "SwitchSim"}) {
    const auto* button = static_cast<QWidget*>(function_button(f)->widget);
    ASSERT_NE(button, nullptr) << f;
    EXPECT_EQ(button->parentWidget(), pTermWidget) << f;
  }
  EXPECT_EQ(QApplication::style()->name(), style);  // no skin: style untouched
}

TEST_F(Construction, NoPrinterNoPrinterWindowAndUnknownFunctionsMakeNothing) {
  start_fresh(6550);
  // The address of this int is a recognisable non-null mark. For an unknown function init_qt()
  // must leave widget holding the mark but clear trigwidget, so the two fields are expected to
  // differ afterwards.
  int sentinel = 0;
  term_button strange;
  strange.function = "Teleport";
  strange.widget = &sentinel;
  strange.trigwidget = &sentinel;
  list_add_tail(&strange.joint, &etl.sim_button_lh);
  ASSERT_EQ(init_qt(), 0);

  EXPECT_EQ(printWidget, nullptr);
  EXPECT_EQ(pTermWidget->findChild<PrinterWidget*>(), nullptr);
  for (const char* f : {"ClearPrinter", "ClipPrinter"}) {
    EXPECT_EQ(function_button(f)->widget, nullptr) << f;
    EXPECT_EQ(function_button(f)->trigwidget, nullptr) << f;
  }
  EXPECT_EQ(function_button("BarcodeScanner"), nullptr);  // the 6550 has no scanner
  EXPECT_NE(function_button("SwipeCard")->widget, nullptr);
  EXPECT_EQ(strange.widget, &sentinel);
  EXPECT_EQ(strange.trigwidget, nullptr);
  // The record is a local variable, so it has to leave the shared list before its storage ends;
  // TearDown and later walks would otherwise follow a dangling node.
  list_del(&strange.joint);
}

TEST_F(Construction, CloseAndMinimiseButtonsActOnTheTerminalWindow) {
  // The threadsafe style runs the test again in a new process up to the exit statement instead of
  // continuing in a bare fork, which matters once the toolkit may have threads running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  start_fresh(6550);
  term_button close, minimise;
  close.function = "CloseSim";
  minimise.function = "MinimizeSim";
  for (term_button* b : {&close, &minimise}) {
    b->sx = 40;
    b->sy = 20;
    b->off_y = 30;
    // Linked in before init_qt(), because the widgets are made from the records in the list at
    // that moment.
    list_add_tail(&b->joint, &etl.sim_button_lh);
  }
  ASSERT_EQ(init_qt(), 0);
  auto* minimise_button = static_cast<QAbstractButton*>(minimise.widget);
  ASSERT_NE(minimise_button, nullptr);
  minimise_button->click();
  EXPECT_TRUE(pTermWidget->isMinimized());
  // Closing ends the simulator with 0, as the window system's close does.
  EXPECT_EXIT(static_cast<QAbstractButton*>(close.widget)->click(), ::testing::ExitedWithCode(0), "");
  list_del(&close.joint);
  list_del(&minimise.joint);
}

TEST_F(Construction, ModelComesFromTheSettingsOr8550) {
  struct Case {
    const char* file;
    int model;
    const char* written;
  };
  // The default covers a missing value only: without the attribute the model becomes 8550 and that
  // number is written back to the settings. The text "x" is present but not a number, so the model
  // becomes 0 and the attribute keeps "x".
  const Case cases[] = {
      {"<cv><widgets/><model value=\"6780\"/></cv>", 6780, "6780"},
      {"<cv><widgets/><model/></cv>", 8550, "8550"},
      {"<cv><widgets/><model value=\"x\"/></cv>", 0, "x"},
  };
  for (const Case& c : cases) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before TerminalSettings reads it.
    std::ofstream("cv.xml") << c.file;
    psettings = new TerminalSettings("cv.xml");
    EXPECT_EQ(set_terminal_model(), 0);
    EXPECT_EQ(etl.model, c.model) << c.file;
    EXPECT_EQ(psettings->GetSimModelSettings().attribute(QStringLiteral("value")), QString::fromLatin1(c.written));
    delete psettings;
    psettings = nullptr;
  }
}

}  // namespace
