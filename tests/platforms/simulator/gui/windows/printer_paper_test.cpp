/*
 * Prints numbered lines into a PrinterScrollArea and checks what it keeps, what it paints and how
 * far it scrolls. A line is 48 bytes, one bit a dot, and carries its own number, so a row read
 * back from the image tells which line survived. image() gives the whole stored roll, shown() only
 * the part in the viewport; the tests compare the two views with arithmetic on line counts and a
 * viewport of 200 rows.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>

#include <array>
#include <cstdint>

#include "platforms/simulator/gui/printer_scroll_area.h"
#include "tests/platforms/simulator/gui/windows/window_fixture.h"

namespace {

using Line = std::array<unsigned char, 48>;

// Line n carries its number in bytes 1 and 2, so that a row of the image
// tells which line it shows.
Line numbered(int n) {
  Line line{};
  line[1] = static_cast<unsigned char>(n >> 8);
  line[2] = static_cast<unsigned char>(n);
  return line;
}

// The reverse of numbered(). It works on the raw scan line because a Format_Mono image holds eight
// dots to a byte, the leftmost in the highest bit, just as the printed line does.
int number_of(const QImage& image, int row) { return (image.constScanLine(row)[1] << 8) | image.constScanLine(row)[2]; }

// Holds one paper area of 384 dots, the 48 bytes of a Line. The scroll limits expected below
// follow from the viewport height, so the set-up stops the test if it is not exactly 200.
class Paper : public WindowTest {
 protected:
  // A paper area on screen whose viewport is 200 pixels high.
  void SetUp() override {
    WindowTest::SetUp();
    area_.show();
    // The frame takes its width at the top and at the bottom, and must be added for the viewport
    // to come out at 200.
    area_.resize(440, 200 + 2 * area_.frameWidth());
    pump();
    ASSERT_EQ(area_.viewport()->height(), 200);
  }

  // Both ends are printed; with to below from, nothing is.
  void print(int from, int to) {
    for (int n = from; n <= to; ++n) area_.printLine(numbered(n).data());
  }

  QImage image() {
    QImage out;
    area_.convertLines2QImage(out);
    return out;
  }

  // What the viewport shows, as painted.
  QImage shown() { return area_.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  QScrollBar& bar() { return *area_.verticalScrollBar(); }

  // Sent straight to the area and handled before this returns, so neither focus nor pump() is
  // needed.
  void key(Qt::Key k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(&area_, &press);
  }

  PrinterScrollArea area_{nullptr, 384};
};

TEST_F(Paper, StartsEmptyWithTheBarAlwaysShown) {
  EXPECT_EQ(area_.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(area_.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(bar().singleStep(), 10);
  EXPECT_EQ(bar().pageStep(), 200);
  EXPECT_EQ(area_.maxPrinterLines(), 0);
  // Starts as a real image, so that the check for null shows that an empty roll resets what the
  // caller passed in.
  QImage out(1, 1, QImage::Format_Mono);
  EXPECT_EQ(area_.convertLines2QImage(out), 0);
  EXPECT_TRUE(out.isNull());
  EXPECT_EQ(shown().pixel(10, 10), qRgb(255, 255, 255));
}

TEST_F(Paper, LimitKeepsTheNewerHalf) {
  struct Case {
    int limit;
    int printed;
    int first_kept;
    int kept;
  };
  const Case cases[] = {
      {100, 100, 1, 100},  // at the limit nothing goes
      {100, 101, 52, 50},  {100, 151, 52, 100}, {100, 152, 103, 50},
      {7, 8, 6, 3},        // half rounds down
      {1, 3, 3, 1},        // the line just printed stays
      {0, 300, 1, 300},    {-5, 20, 1, 20},     // unlimited
  };
  for (const Case& c : cases) {
    // Each case counts its lines from an empty roll; leftovers of the case before would bring the
    // cut forward.
    area_.clearLines();
    area_.setMaxPrinterLines(c.limit);
    print(1, c.printed);
    const QImage paper = image();
    ASSERT_EQ(paper.height(), c.kept) << c.limit << "/" << c.printed;
    EXPECT_EQ(number_of(paper, 0), c.first_kept) << c.limit << "/" << c.printed;
    EXPECT_EQ(number_of(paper, c.kept - 1), c.printed) << c.limit << "/" << c.printed;
  }
}

TEST_F(Paper, ATrimmedRollOfUnchangedLengthIsRedrawn) {
  area_.setMaxPrinterLines(1);
  // Line 1 has its dot at x 23, line 2 at x 22.
  print(1, 1);
  EXPECT_EQ(shown().pixel(23, 0), qRgb(0, 0, 0));
  // The roll is one line long before and after, so neither its height nor the scroll range
  // changes; only the content tells that a repaint is due.
  print(2, 2);
  const QImage view = shown();
  EXPECT_EQ(view.pixel(22, 0), qRgb(0, 0, 0));
  EXPECT_EQ(view.pixel(23, 0), qRgb(255, 255, 255));
}

TEST_F(Paper, ScrollRangeEndsWithTheNewestLineInView) {
  struct Case {
    int lines;
    int maximum;
  };
  // The maximum is the lines that do not fit: 250 - 200 = 50, and 0 up to 200 lines.
  const Case cases[] = {{30, 0}, {200, 0}, {201, 1}, {250, 50}};
  for (const Case& c : cases) {
    area_.clearLines();
    // The newest line black at its first dot, every other line white.
    print(1, c.lines - 1);
    Line last{};
    last[0] = 0x80;
    area_.printLine(last.data());
    EXPECT_EQ(bar().minimum(), 0) << c.lines;
    EXPECT_EQ(bar().maximum(), c.maximum) << c.lines;
    EXPECT_EQ(bar().value(), c.maximum) << c.lines;
    const QImage view = shown();
    // A short roll hangs from the top, so the newest of 30 lines is in row 29; from 200 lines on
    // it is in the last row, 199.
    const int bottom = std::min(c.lines, 200) - 1;
    EXPECT_EQ(view.pixel(0, bottom), qRgb(0, 0, 0)) << c.lines;
  }
  area_.clearLines();
  EXPECT_EQ(bar().minimum(), 0);
  EXPECT_EQ(bar().maximum(), 0);
  EXPECT_EQ(bar().value(), 0);
  EXPECT_EQ(shown().pixel(0, 199), qRgb(255, 255, 255));
}

TEST_F(Paper, ResizingRefitsTheRange) {
  print(1, 250);
  area_.resize(440, 100 + 2 * area_.frameWidth());
  pump();
  // 250 lines less the 100 now in view; at a height of 300 they all fit and the range closes to 0.
  EXPECT_EQ(bar().maximum(), 150);
  EXPECT_EQ(bar().pageStep(), 100);
  area_.resize(440, 300 + 2 * area_.frameWidth());
  pump();
  EXPECT_EQ(bar().maximum(), 0);
}

TEST_F(Paper, A0x80LineShowsOneBlackPixelAtTheLeftOfItsRow) {
  print(1, 4);
  Line dot{};
  dot[0] = 0x80;
  area_.printLine(dot.data());
  print(6, 9);
  const QImage view = shown();
  int black = 0;
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < 384; ++x)
      if (view.pixel(x, y) != qRgb(255, 255, 255)) ++black;
  // Besides the numbers of lines 1 to 9 in bytes 1 and 2.
  EXPECT_EQ(view.pixel(0, 4), qRgb(0, 0, 0));
  EXPECT_EQ(view.pixel(1, 4), qRgb(255, 255, 255));
  EXPECT_EQ(view.pixel(0, 3), qRgb(255, 255, 255));
  EXPECT_EQ(view.pixel(0, 5), qRgb(255, 255, 255));
  // A number shows as many dots as it has bits set, here 1+1+2+1+2+3+1+2 = 13. With the single dot
  // of the fifth line the view must hold 14, so a stray pixel elsewhere fails the test too.
  int number_dots = 0;
  for (int n : {1, 2, 3, 4, 6, 7, 8, 9}) number_dots += __builtin_popcount(static_cast<unsigned>(n));
  EXPECT_EQ(black, 1 + number_dots);
}

TEST_F(Paper, ImageRowsAreTheLinesDotForDot) {
  Line pattern{};
  // 37 is odd, so the 48 bytes are all different and a swapped or shifted byte shows. Byte 1 is
  // 48, binary 00110000: x 10 is its bit 5 and must be black.
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<unsigned char>(i * 37 + 11);
  area_.printLine(pattern.data());
  const QImage paper = image();
  ASSERT_EQ(paper.format(), QImage::Format_Mono);
  ASSERT_EQ(paper.size(), QSize(384, 1));
  EXPECT_EQ(paper.color(0), qRgb(255, 255, 255));
  EXPECT_EQ(paper.color(1), qRgb(0, 0, 0));
  for (int x = 0; x < 384; ++x) {
    const bool set = (pattern[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
    ASSERT_EQ(paper.pixel(x, 0), set ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x;
  }
}

TEST_F(Paper, OtherWidthsCopyAtMostALine) {
  Line full{};
  full.fill(0xFF);
  // A line is always 48 bytes, whatever the paper's width. The narrow paper takes its first 100
  // dots; the wide one must stop after dot 383, since reading on would run past the caller's
  // buffer, and leaves the rest white.
  PrinterScrollArea narrow(nullptr, 100);
  PrinterScrollArea wide(nullptr, 500);
  narrow.printLine(full.data());
  wide.printLine(full.data());
  QImage n, w;
  ASSERT_EQ(narrow.convertLines2QImage(n), 1);
  ASSERT_EQ(wide.convertLines2QImage(w), 1);
  EXPECT_EQ(n.pixel(99, 0), qRgb(0, 0, 0));
  EXPECT_EQ(w.pixel(383, 0), qRgb(0, 0, 0));
  EXPECT_EQ(w.pixel(384, 0), qRgb(255, 255, 255));
  EXPECT_EQ(w.pixel(499, 0), qRgb(255, 255, 255));
}

TEST_F(Paper, HomeAndEndScrollToTheEnds) {
  print(1, 250);
  key(Qt::Key_Home);
  EXPECT_EQ(bar().value(), 0);
  EXPECT_EQ(shown().pixel(23, 0), qRgb(0, 0, 0));  // line 1 on top
  key(Qt::Key_End);
  EXPECT_EQ(bar().value(), 50);
  // One single step of 10 up from the end at 50.
  key(Qt::Key_Up);  // the scroll area's own keys still work
  EXPECT_EQ(bar().value(), 40);
}

TEST_F(Paper, CopyPutsThePaperOnTheClipboard) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Text put there first shows that copying an empty roll really clears the clipboard and does not
  // just leave it alone.
  clipboard->setText(QStringLiteral("before"));
  area_.copyToClipboard();  // empty roll: only cleared
  EXPECT_TRUE(clipboard->text().isEmpty());
  EXPECT_TRUE(clipboard->image().isNull());

  print(1, 3);
  area_.copyToClipboard();
  const QImage copied = clipboard->image();
  ASSERT_EQ(copied.size(), QSize(384, 3));
  // Both sides are brought to one format, as QImage's comparison should not hang on how the
  // clipboard stored the picture.
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), image().convertToFormat(QImage::Format_RGB32));
  // No busy cursor may be left behind once the copy is done.
  EXPECT_FALSE(QGuiApplication::overrideCursor());

  // Not painted in between: what is copied is still the paper as it is.
  print(4, 4);
  area_.copyToClipboard();
  EXPECT_EQ(clipboard->image().height(), 4);
  area_.clearLines();
  clipboard->setText(QStringLiteral("before"));
  area_.copyToClipboard();
  EXPECT_TRUE(clipboard->text().isEmpty());
  EXPECT_TRUE(clipboard->image().isNull());
}

}  // namespace
