/*
 * Drives the simulator's printer window from its settings to its paper. The tests build a
 * PrinterWidget from a settings element, check the limit, width, position and paper state it takes
 * over, and have it write them back. Others set the global printWidget and use the prn calls,
 * whose output then lands in the window's PrinterScrollArea, and compare the picture with an
 * approved one. That global and the global settings point at a window the fixture owns, so they
 * must be cleared before it is destroyed.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDomDocument>
#include <QGuiApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "platforms/simulator/gui/printer_scroll_area.h"
#include "platforms/simulator/gui/printer_widget.h"
#include "platforms/simulator/gui/terminal_settings.h"
#include "platforms/simulator/simulation/api/prn.h"
#include "platforms/simulator/simulation/printer_state.h"
#include "tests/platforms/simulator/gui/windows/window_fixture.h"
#include "tests/platforms/simulator/gui/windows/approved_picture.h"

namespace {

class PrinterWindow : public WindowTest {
 protected:
  void TearDown() override {
    // The settings keep the window for saving: they go first.
    delete psettings;
    psettings = nullptr;
    printWidget = nullptr;
    window_.reset();
    WindowTest::TearDown();
  }

  PrinterWidget& make(QDomElement settings = QDomElement()) {
    // The new window is built before the old one is destroyed, so loops over several cases reset
    // window_ themselves to have one window at a time.
    window_ = std::make_unique<PrinterWidget>(nullptr, 384, settings);
    return *window_;
  }

  // Looks the paper up anew on each call, as every make() brings another one; there must be a
  // window.
  PrinterScrollArea& paper() { return *window_->findChild<PrinterScrollArea*>(); }

  // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. The cast
  // suits a setContent that returns a bool as well as one that returns a result object.
  static QDomElement printer_element(QDomDocument& doc, const char* xml) {
    EXPECT_TRUE(static_cast<bool>(doc.setContent(QByteArray(xml))));
    return doc.documentElement();
  }

  std::unique_ptr<PrinterWidget> window_;
};

TEST_F(PrinterWindow, SettingsGiveTheLimitAndTheWidth) {
  start(8550);
  struct Case {
    const char* xml;  // null: no element
    int limit;
    int width;
  };
  // A missing attribute and an unreadable one differ for the width: without it the window takes
  // 409, with "wide" it gets 0. For the limit both give 0, which is unlimited, and a negative
  // limit is passed on unchanged.
  const Case cases[] = {
      {nullptr, 0, 409},
      {"<Printer/>", 0, 409},
      {"<Printer maxPrinterLines=\"100\" width=\"520\"/>", 100, 520},
      {"<Printer maxPrinterLines=\"lots\" width=\"wide\"/>", 0, 0},
      {"<Printer maxPrinterLines=\"-3\"/>", -3, 409},
  };
  for (const Case& c : cases) {
    QDomDocument doc;
    PrinterWidget& window = make(c.xml != nullptr ? printer_element(doc, c.xml) : QDomElement());
    EXPECT_EQ(window.getMaxPrinterLines(), c.limit) << (c.xml ? c.xml : "none");
    EXPECT_EQ(window.GetSavedWidth(), c.width) << (c.xml ? c.xml : "none");
    EXPECT_EQ(paper().maxPrinterLines(), c.limit);
    window_.reset();
  }
}

// The simulated printer starts with the paper of the settings: out only for
// "false", which a scripted run writes to start without paper.
TEST_F(PrinterWindow, SettingsGiveThePaper) {
  start(8550);
  struct Case {
    const char* xml;  // null: no element
    bool loaded;
  };
  // Only the exact word "false" takes the paper out: "FALSE" and "0" leave it loaded.
  const Case cases[] = {
      {nullptr, true},
      {"<Printer/>", true},
      {"<Printer paperLoaded=\"false\"/>", false},
      {"<Printer paperLoaded=\"true\"/>", true},
      {"<Printer paperLoaded=\"FALSE\"/>", true},
      {"<Printer paperLoaded=\"0\"/>", true},
  };
  for (const Case& c : cases) {
    const char* what = c.xml != nullptr ? c.xml : "none";
    // The opposite first: the window, not what was there, decides.
    zuk::sim::printer_set_paper(!c.loaded);
    QDomDocument doc;
    PrinterWidget& window = make(c.xml != nullptr ? printer_element(doc, c.xml) : QDomElement());
    // The paper state shows in four places, the settings value, the simulated printer, the menu
    // action and the paper area, and they must agree from the start.
    EXPECT_EQ(window.GetSavedPaperLoaded(), c.loaded) << what;
    EXPECT_EQ(zuk::sim::printer_has_paper(), c.loaded) << what;
    EXPECT_EQ(window.paperAction()->isChecked(), c.loaded) << what;
    EXPECT_EQ(paper().paperOut(), !c.loaded) << what;
    window_.reset();
  }
}

// "Paper loaded" in the window's context menu takes the paper out of the
// simulated printer, whose requests then print nothing, and puts it back.
TEST_F(PrinterWindow, PaperLoadedActionTakesThePaperOutAndPutsItBack) {
  start(8550);
  PrinterWidget& window = make();
  // Printed lines reach the window through this global, so it must be set before the first print.
  printWidget = &window;
  QAction* action = window.paperAction();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->text(), QStringLiteral("Paper loaded"));
  EXPECT_TRUE(action->isCheckable());
  EXPECT_TRUE(action->isChecked());
  EXPECT_EQ(window.contextMenuPolicy(), Qt::ActionsContextMenu);
  EXPECT_TRUE(window.actions().contains(action));
  std::uint32_t h = 99;
  ASSERT_EQ(prnOpen("DEFAULT", &h, 0), 0);

  // Triggering a checkable action flips its check mark, so the same call takes the paper out here
  // and puts it back below.
  action->trigger();
  EXPECT_FALSE(action->isChecked());
  EXPECT_FALSE(zuk::sim::printer_has_paper());
  EXPECT_TRUE(paper().paperOut());
  EXPECT_EQ(prnPrint(h, "NO PAPER"), PRN_ERR_OUT_OF_PAPER);
  QImage roll;
  EXPECT_EQ(paper().convertLines2QImage(roll), 0);

  action->trigger();
  EXPECT_TRUE(action->isChecked());
  EXPECT_TRUE(zuk::sim::printer_has_paper());
  EXPECT_FALSE(paper().paperOut());
  // The handle opened before the paper ran out still prints; a failed print does not close it.
  EXPECT_EQ(prnPrint(h, "PAPER"), 0);
  EXPECT_GT(paper().convertLines2QImage(roll), 0);
  EXPECT_EQ(prnClose(h), 0);
  printWidget = nullptr;
}

TEST_F(PrinterWindow, PaperIsSavedInTheSettingsFile) {
  start(8550);
  QDomDocument doc;
  QDomElement element = printer_element(doc, "<Printer/>");
  PrinterWidget& window = make(element);
  // The element is a handle shared with the window, so the saved state can be read here without a
  // file.
  window.SaveWindowSettings();
  EXPECT_EQ(element.attribute(QStringLiteral("paperLoaded")), QStringLiteral("true"));
  window.paperAction()->trigger();
  window.SaveWindowSettings();
  EXPECT_EQ(element.attribute(QStringLiteral("paperLoaded")), QStringLiteral("false"));
}

TEST_F(PrinterWindow, BuiltInLayoutHasAButtonRow) {
  start(8550);
  QDomDocument doc;
  PrinterWidget& window = make(printer_element(doc, "<Printer x=\"30\" y=\"40\"/>"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("CV simulator printer output"));
  EXPECT_EQ(window.objectName(), QStringLiteral("Printer"));
  // Minimum and maximum are equal: the user cannot change the width.
  EXPECT_EQ(window.minimumWidth(), 409);
  EXPECT_EQ(window.maximumWidth(), 409);
  EXPECT_EQ(window.pos(), QPoint(30, 40));
  EXPECT_EQ(paper().parentWidget(), &window);

  auto* clear = new QPushButton(QStringLiteral("CLEAR"), &window);
  // The size has to be set before the button is added, since the panel fixes it as minimum and
  // maximum. The window is the button's parent and deletes it.
  clear->resize(45, 20);
  window.addButtonToPanel(clear);
  // A null button is accepted and ignored.
  window.addButtonToPanel(nullptr);
  EXPECT_EQ(clear->minimumSize(), QSize(45, 20));
  EXPECT_EQ(clear->maximumSize(), QSize(45, 20));
  window.show();
  // The layout gives its widgets their places while events are handled; before that the positions
  // checked below would mean nothing.
  pump();
  // The row lies below the paper.
  EXPECT_GT(clear->y(), paper().geometry().bottom());
  // The whole width of the paper is in view.
  EXPECT_GE(paper().viewport()->width(), 384);
}

TEST_F(PrinterWindow, LayoutFilePlacesThePaper) {
  start(8550);
  QImage skin(300, 400, QImage::Format_RGB32);
  skin.fill(QColor(40, 40, 40));
  ASSERT_TRUE(skin.save(QStringLiteral("printer.png")));
  // With the skin flag set the window takes its size and the paper's rectangle from the layout's
  // printer body. The constructor reads them, so they are filled in before make().
  etl.skinflag = 1;
  term_printer_body& body = etl.printer_body;
  body.body_icon = "printer.png";
  body.sx = 300;
  body.sy = 400;
  body.of_off_x = 12;
  body.of_off_y = 20;
  body.of_sx = 280;
  body.of_sy = 300;
  PrinterWidget& window = make();
  EXPECT_EQ(window.size(), QSize(300, 400));
  EXPECT_EQ(paper().geometry(), QRect(12, 20, 280, 300));
  // No button row: the layout file places the buttons.
  auto* button = new QPushButton(&window);
  // Placed by hand to show that adding it changes nothing: the geometry stays, and a minimum of 0
  // x 0 means that its size was not fixed either.
  button->setGeometry(5, 350, 40, 20);
  window.addButtonToPanel(button);
  EXPECT_EQ(button->geometry(), QRect(5, 350, 40, 20));
  EXPECT_EQ(button->minimumSize(), QSize(0, 0));
}

TEST_F(PrinterWindow, WidthAndLimitAreSavedInTheSettingsFile) {
  start(8550);
  // The temporary stream closes at the end of this statement, so the file is complete when the
  // settings read it.
  std::ofstream("cv.xml") << "<cv><widgets><Printer maxPrinterLines=\"100\"/></widgets><model value=\"8550\"/></cv>";
  psettings = new TerminalSettings("cv.xml");
  PrinterWidget& window = make(psettings->GetPrinterSettings());
  // Moved after it was built, so the 60 and 70 found in the file come from the window as it stands
  // at saving and not from the settings it started with.
  window.move(60, 70);
  delete psettings;  // writes the file
  // TearDown deletes psettings again, which does nothing on null.
  psettings = nullptr;

  QFile file(QStringLiteral("cv.xml"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QDomDocument doc;
  ASSERT_TRUE(static_cast<bool>(doc.setContent(&file)));
  const QDomElement printer =
      doc.documentElement().firstChildElement(QStringLiteral("widgets")).firstChildElement(QStringLiteral("Printer"));
  EXPECT_EQ(printer.attribute(QStringLiteral("maxPrinterLines")), QStringLiteral("100"));
  // Not in the file that was read: the built-in width is written out as well.
  EXPECT_EQ(printer.attribute(QStringLiteral("width")), QStringLiteral("409"));
  EXPECT_EQ(printer.attribute(QStringLiteral("x")), QStringLiteral("60"));
  EXPECT_EQ(printer.attribute(QStringLiteral("y")), QStringLiteral("70"));
}

TEST_F(PrinterWindow, UnlimitedIsSavedAsZero) {
  start(8550);
  QDomDocument doc;
  QDomElement element = printer_element(doc, "<Printer/>");
  make(element).SaveWindowSettings();
  EXPECT_EQ(element.attribute(QStringLiteral("maxPrinterLines")), QStringLiteral("0"));
  EXPECT_EQ(element.attribute(QStringLiteral("width")), QStringLiteral("409"));
}

TEST_F(PrinterWindow, ButtonsClearAndCopyThePaper) {
  start(8550);
  PrinterWidget& window = make();
  // Only the first byte is given, the other 47 are zero: one black dot at the left edge.
  unsigned char line[48] = {0x80};
  window.printLine(line);
  window.printLine(line);
  QClipboard* clipboard = QGuiApplication::clipboard();
  window.clipContentPrinterWidget();
  EXPECT_EQ(clipboard->image().size(), QSize(384, 2));
  window.clearContentPrinterWidget();
  EXPECT_EQ(paper().verticalScrollBar()->maximum(), 0);
  QImage none;
  EXPECT_EQ(paper().convertLines2QImage(none), 0);
  // With the paper cleared, copying must also remove the picture of the two lines put there
  // before.
  window.clipContentPrinterWidget();
  EXPECT_TRUE(clipboard->image().isNull());
}

// A 32 x 32 logo: a ring around a filled disc with a notch.
std::vector<std::uint8_t> printer_logo() {
  // 32 rows of 4 bytes, one bit a pixel.
  std::vector<std::uint8_t> rows(32 * 4, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Doubled coordinates put the centre between pixels 15 and 16 without fractions: x from 0 to
      // 31 gives odd values from -31 to 31, so the figure is symmetric.
      const int dx = 2 * x - 31;
      const int dy = 2 * y - 31;
      const int r2 = dx * dx + dy * dy;
      // Compared as squares, so no root is needed. Pixel (1, 15) has 29 * 29 + 1 = 842, between
      // 576 and 961, and belongs to the ring; the corner has 1922 and stays white.
      const bool ring = r2 >= 24 * 24 && r2 <= 31 * 31;
      // The notch is cut out of the right half where dy is -3 to 3, which is rows 14 to 17.
      const bool disc = r2 <= 14 * 14 && !(dx > 0 && std::abs(dy) < 4);
      // The leftmost pixel is the highest bit: x 10 sets 0x20 in the row's second byte.
      if (ring || disc) rows[static_cast<std::size_t>(y * 4 + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  return rows;
}

// A receipt printed through the printer calls and the glue, as the window's
// paper image, compared pixel for pixel with the approved picture beside
// this test. A difference leaves the actual picture next to it
// (".actual.png") to look at.
TEST_F(PrinterWindow, PaperImageMatchesTheApprovedPicture) {
  start(8550);
  // The window is never shown; the picture is made from the stored lines and does not depend on a
  // viewport.
  printWidget = &make();
  std::uint32_t h = 99;
  ASSERT_EQ(prnOpen("DEFAULT", &h, 0), 0);
  const std::vector<std::uint8_t> logo = printer_logo();
  ASSERT_EQ(prnPrint(h, "CORNER SHOP"), 0);
  ASSERT_EQ(prnLinefeed(h, 4), 0);
  ASSERT_EQ(prnImagePrint(h, logo.data(), 32, 4, 0, 1 | 8), 0);  // centred, factor 2
  ASSERT_EQ(prnLinefeed(h, 4), 0);
  ASSERT_EQ(prnPrint(h, "2 x COFFEE    5.00"), 0);
  ASSERT_EQ(prnPrint(h, "TOTAL EUR     5.00"), 0);
  ASSERT_EQ(prnLinefeed(h, 10), 0);
  ASSERT_EQ(prnClose(h), 0);
  printWidget = nullptr;

  QImage actual;
  // Stops here if nothing was printed, as an empty roll gives a null image with nothing to
  // compare.
  ASSERT_GT(paper().convertLines2QImage(actual), 0);
  expect_approved_picture(actual, "printer_window");
}

// Out of paper, a band above the paper says so, every line still in view,
// and the slip that could not print adds nothing below the receipt before
// it.
TEST_F(PrinterWindow, PaperOutShowsOnThePaper) {
  start(8550);
  PrinterWidget& window = make();
  printWidget = &window;
  window.show();
  pump();
  std::uint32_t h = 99;
  ASSERT_EQ(prnOpen("DEFAULT", &h, 0), 0);
  for (const char* line : {"CORNER SHOP", "2 x COFFEE    5.00", "TOTAL EUR     5.00"})
    ASSERT_EQ(prnPrint(h, line), 0);
  // Taken out between two prints on one open handle, so the receipt above stays on the paper and
  // only the next print fails.
  window.paperAction()->trigger();
  EXPECT_EQ(prnPrint(h, "END OF DAY"), PRN_ERR_OUT_OF_PAPER);
  EXPECT_EQ(prnClose(h), 0);
  printWidget = nullptr;
  pump();
  // Grabs the paper area as it looks on screen, since the band is not one of the printed lines
  // that convertLines2QImage would return.
  expect_approved_picture(paper().grab().toImage(), "printer_window_no_paper");
}

}  // namespace
