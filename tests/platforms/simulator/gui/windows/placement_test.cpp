/*
 * Checks where a simulator window opens and that its position is saved again. PlacedWindow gives
 * the tests access to the inputs of WidgetSettings: a settings element, a layout offset and a
 * default offset, from which GetSavedX and GetSavedY work out the position. A saved attribute goes
 * before the layout offset, and that before the default. Later tests take the same order through a
 * real TerminalWidget and write a position back into the element.
 */
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QWidget>

#include <memory>
#include <optional>

#include "platforms/simulator/gui/terminal_settings.h"
#include "platforms/simulator/gui/terminal_widget.h"
#include "platforms/simulator/gui/widget_settings.h"
#include "tests/platforms/simulator/gui/windows/window_fixture.h"

namespace {

using Placement = WindowTest;

// A window placed as the simulator's windows are.
class PlacedWindow : public WidgetSettings {
 public:
  PlacedWindow(QWidget* parentWidget, QWidget* window) : WidgetSettings(parentWidget, window) {}
  // Sets what the position is worked out from. A window on which this was not called has no
  // settings element, which the centring test and the end of the saving test rely on.
  void configure(const QDomElement& element, int layout_x, int default_x) {
    m_settings = element;
    layout_off_x = layout_x;
    default_off_x = default_x;
  }
};

TEST_F(Placement, SavedLayoutAndDefaultPositionsKeptOnTheDesktop) {
  struct Case {
    const char* name;
    int width;                   // the window's
    std::optional<QString> x;    // the saved attribute
    int layout_x;
    int expected;
  };
  // The largest x is the desktop's width less the window's: 1280 - 300 = 980. For the 1500 wide
  // window that would be -220, so 0 wins. An attribute that is no number counts as 0 and still
  // beats the layout's 40.
  const Case cases[] = {
      {"saved", 300, QStringLiteral("700"), 0, 700},
      {"beyond the right edge", 300, QStringLiteral("5000"), 0, 980},
      {"beyond the left edge", 300, QStringLiteral("-20"), 0, 0},
      {"no number", 300, QStringLiteral("abc"), 40, 0},
      {"wider than the desktop", 1500, QStringLiteral("100"), 0, 0},
      {"layout offset", 300, std::nullopt, 40, 40},
      {"default offset", 300, std::nullopt, 0, 200},
  };
  QDomDocument doc;
  for (const Case& c : cases) {
    QDomElement element = doc.createElement(QStringLiteral("Terminal"));
    if (c.x) element.setAttribute(QStringLiteral("x"), *c.x);
    QWidget window;
    window.resize(c.width, 100);
    PlacedWindow placed(nullptr, &window);
    placed.configure(element, c.layout_x, 200);
    EXPECT_EQ(placed.GetSavedX(), c.expected) << c.name;
  }
}

TEST_F(Placement, WindowWithoutElementIsCentredOverItsParent) {
  QWidget parent;
  parent.setGeometry(100, 50, 400, 300);
  QWidget window;
  window.resize(200, 100);
  PlacedWindow placed(&parent, &window);
  // Half the spare room goes on either side: 100 + (400 - 200) / 2 = 200 across and 50 + (300 -
  // 100) / 2 = 150 down.
  EXPECT_EQ(placed.GetSavedX(), 200);
  EXPECT_EQ(placed.GetSavedY(), 150);
}

TEST_F(Placement, OffsetsCountFromTheParent) {
  QWidget parent;
  parent.setGeometry(300, 0, 400, 300);
  QWidget window;
  window.resize(100, 100);
  QDomDocument doc;
  PlacedWindow placed(&parent, &window);
  placed.configure(doc.createElement(QStringLiteral("Printer")), 0, 350);
  // The parent's 300 plus the default 350, as a layout offset of 0 counts as not given.
  EXPECT_EQ(placed.GetSavedX(), 650);
}

TEST_F(Placement, TerminalWindowFromSettingsLayoutOrDefault) {
  start(8550);
  struct Case {
    const char* settings;  // the Terminal element's attributes
    int off_x, off_y;      // the layout's body offset
    QPoint expected;
  };
  // Each axis is decided by itself: with a layout offset of 0,120 x falls back to the default 200
  // while y takes 120.
  const Case cases[] = {
      {"", 0, 0, {200, 50}},
      {"", 40, 0, {40, 50}},
      {"", 0, 120, {200, 120}},
      {"x=\"300\" y=\"310\"", 40, 120, {300, 310}},
      {"x=\"5000\"", 0, 0, {1280 - etl.sim_body.sx, 50}},
  };
  for (const Case& c : cases) {
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QStringLiteral("<cv><widgets><Terminal %1/></widgets></cv>").arg(c.settings)));
    etl.sim_body.off_x = c.off_x;
    etl.sim_body.off_y = c.off_y;
    TerminalWidget window(doc.documentElement().firstChildElement().firstChildElement());
    EXPECT_EQ(window.pos(), c.expected) << c.settings << " " << c.off_x << "," << c.off_y;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("CV terminal simulator"));
    EXPECT_EQ(window.objectName(), QStringLiteral("Terminal"));
  }
}

TEST_F(Placement, SavingWritesThePosition) {
  QDomDocument doc;
  QDomElement element = doc.createElement(QStringLiteral("Terminal"));
  QWidget window;
  window.move(123, 45);
  PlacedWindow placed(nullptr, &window);
  // A QDomElement is a handle to shared data, so what the window writes through its copy can be
  // read from element below.
  placed.configure(element, 0, 0);
  placed.SaveWindowSettings();
  EXPECT_EQ(element.attribute(QStringLiteral("x")), QStringLiteral("123"));
  EXPECT_EQ(element.attribute(QStringLiteral("y")), QStringLiteral("45"));

  PlacedWindow nowhere(nullptr, &window);
  nowhere.SaveWindowSettings();  // no element: nothing to write, no failure
}

}  // namespace
