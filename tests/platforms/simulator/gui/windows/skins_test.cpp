/*
 * Checks how windows, dialogs and buttons of the simulator get their look and shape. Without the
 * skin flag they have an ordinary frame and the sizes of the layout; with it they take size and
 * outline from an image file. The tests write small images into the working directory, point the
 * layout in the global etl at them, and only then build the widget, since the constructors read
 * both. The death tests do the same with files or dialogs that do not exist.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cstdlib>
#include <memory>

#include "platforms/simulator/gui/skinned_button.h"
#include "platforms/simulator/gui/skinned_dialog.h"
#include "platforms/simulator/gui/skinned_widget.h"
#include "platforms/simulator/gui/terminal_function_button.h"
#include "platforms/simulator/gui/terminal_keyboard_widget.h"
#include "tests/platforms/simulator/gui/windows/window_fixture.h"

namespace {

// The helpers draw skins with known colours in known places, so that single pixels inside and
// outside the figure are enough to check mask and painting.
class Skins : public WindowTest {
 protected:
  // 60 x 40: a transparent left half, an opaque blue right half.
  static void write_alpha_skin(const char* file) {
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The temporary painter is gone at the end of the statement; painting has to be finished
    // before the image is saved.
    QPainter(&image).fillRect(30, 0, 30, 40, QColor(0, 0, 255));
    ASSERT_TRUE(image.save(file));
  }
  // 50 x 50, no alpha: white around a red square from (10, 10) to (39, 39).
  static void write_plain_skin(const char* file, QColor inside = QColor(255, 0, 0)) {
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(10, 10, 30, 30, inside);
    ASSERT_TRUE(image.save(file));
  }
  // Converted to a format without alpha, so that a pixel can be compared directly with qRgb.
  static QImage painted(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(Skins, FramedWindowsWithoutSkin) {
  start(8550);
  SkinnedWidget terminal(nullptr, QStringLiteral("Terminal"));
  const Qt::WindowFlags flags = terminal.windowFlags();
  EXPECT_FALSE(flags & Qt::FramelessWindowHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_EQ(terminal.size(), QSize(etl.sim_body.sx, etl.sim_body.sy));

  QWidget parent;
  parent.setGeometry(100, 100, 400, 600);
  SkinnedDialog dialog(&parent, QStringLiteral("ICC card reader"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ICC card reader"));
  EXPECT_EQ(dialog.size(), QSize(266, 100));
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowTitleHint);
  EXPECT_FALSE(dialog.windowFlags() & Qt::FramelessWindowHint);
  // No settings element: centred over the parent.
  EXPECT_EQ(dialog.pos(), QPoint(100 + (400 - 266) / 2, 100 + (600 - 100) / 2));

  term_button insert;
  insert.off_x = 20;
  insert.off_y = 40;
  insert.sx = 50;
  insert.sy = 30;
  insert.texton = "insert";
  // In this dialog without skin the button sits 20 lower than its layout offset, 40 + 20 = 60,
  // while x is unchanged. It is declared after its parent and so destroyed before it, as a child
  // on the stack must be.
  TerminalFunctionButton button(&dialog, &insert, true);
  EXPECT_EQ(button.geometry(), QRect(20, 60, 50, 30));
}

TEST_F(Skins, FirstDialogOfATitleWins) {
  start(8550);
  term_sdbody first, second;
  first.title = second.title = "Twice";
  first.sx = 120;
  first.sy = 80;
  second.sx = 300;
  second.sy = 300;
  // Both have the same title, and their order in the list decides: the size must be the 120 x 80
  // of the one added first.
  list_add_tail(&first.joint, &etl.sim_sdbody_lh);
  list_add_tail(&second.joint, &etl.sim_sdbody_lh);
  SkinnedDialog dialog(nullptr, QStringLiteral("Twice"));
  EXPECT_EQ(dialog.size(), QSize(120, 80));
  // The entries live on this test's stack; left in the list they would leave it pointing at dead
  // memory.
  list_del(&first.joint);
  list_del(&second.joint);
}

TEST_F(Skins, AlphaChannelShapesTheWindow) {
  start(8550);
  etl.skinflag = 1;
  write_alpha_skin("body.png");
  etl.sim_body.body_icon = "body.png";
  SkinnedWidget terminal(nullptr, QStringLiteral("Terminal"));
  EXPECT_TRUE(terminal.windowFlags() & Qt::FramelessWindowHint);
  // The size is the image's, not the one in the layout.
  EXPECT_EQ(terminal.size(), QSize(60, 40));
  // The mask is the window's outline: x 10 lies in the transparent left half and is cut away, x 45
  // in the blue half stays.
  EXPECT_FALSE(terminal.mask().contains(QPoint(10, 20)));
  EXPECT_TRUE(terminal.mask().contains(QPoint(45, 20)));
  EXPECT_EQ(painted(terminal).pixel(45, 20), qRgb(0, 0, 255));
}

TEST_F(Skins, CornerColourShapesAnOpaqueSkin) {
  start(8550);
  etl.skinflag = 1;
  write_plain_skin("body.png");
  etl.sim_body.body_icon = "body.png";
  SkinnedWidget terminal(nullptr, QStringLiteral("Terminal"));
  EXPECT_EQ(terminal.size(), QSize(50, 50));
  // Without an alpha channel the colour of the corner, white here, counts as the outside: (2, 2)
  // is cut away, the red (25, 25) stays.
  EXPECT_FALSE(terminal.mask().contains(QPoint(2, 2)));
  EXPECT_TRUE(terminal.mask().contains(QPoint(25, 25)));
  EXPECT_EQ(painted(terminal).pixel(25, 25), qRgb(255, 0, 0));
}

TEST_F(Skins, ButtonShowsItsPressedImageWhileDown) {
  start(8550);
  etl.skinflag = 1;
  write_plain_skin("up.png", QColor(255, 0, 0));
  write_plain_skin("down.png", QColor(0, 255, 0));
  QWidget parent;
  parent.resize(200, 200);
  // A rectangle of width and height 0 gives only the position; the size then comes from the 50 x
  // 50 image.
  SkinnedButton sized(&parent, QRect(5, 5, 0, 0), "up.png", "down.png", "", "", "", "", false, false);
  EXPECT_EQ(sized.size(), QSize(50, 50));
  EXPECT_EQ(sized.pos(), QPoint(5, 5));
  EXPECT_EQ(sized.focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(sized.mask().contains(QPoint(2, 2)));
  EXPECT_EQ(painted(sized).pixel(25, 25), qRgb(255, 0, 0));
  // Puts the button into its pressed state without a mouse, which is enough to change the image.
  sized.setDown(true);
  EXPECT_EQ(painted(sized).pixel(25, 25), qRgb(0, 255, 0));

  // A size that is given wins over that of the image.
  SkinnedButton fixed(&parent, QRect(5, 5, 30, 20), "up.png", "down.png", "", "", "", "", false, false);
  EXPECT_EQ(fixed.size(), QSize(30, 20));
  // Forced plain: text, no image.
  SkinnedButton plain(&parent, QRect(5, 5, 30, 20), "up.png", "down.png", "gray", "ok", "", "", true, false);
  EXPECT_EQ(plain.text(), QStringLiteral("ok"));
  EXPECT_TRUE(plain.icon().isNull());
}

TEST_F(Skins, SecondShortcutWorksOnlyInTheActiveWindow) {
  start(8550);
  QWidget own, other;
  own.resize(100, 100);
  other.resize(100, 100);
  SkinnedButton button(&own, QRect(0, 0, 40, 20), "", "", "gray", "F7", "", "F7", false, false);
  int presses = 0;
  // Counts presses, as it is the pressed signal that the shortcut has to bring about.
  QObject::connect(&button, &QAbstractButton::pressed, [&presses] { ++presses; });
  own.show();
  other.show();

  // Both windows are visible and only the active one changes, so the first key shows that being on
  // screen is not enough to trigger the shortcut.
  QApplication::setActiveWindow(&other);
  QTest::keyClick(&other, Qt::Key_F7);
  EXPECT_EQ(presses, 0);

  QApplication::setActiveWindow(&own);
  QTest::keyClick(&own, Qt::Key_F7);
  EXPECT_EQ(presses, 1);
}

// What ends the simulator ends it with 255 after its report; the run is
// unattended so that the report's box goes to the trace.
class SkinsDeath : public Skins {
 protected:
  void SetUp() override {
    Skins::SetUp();
    // The child process then runs the test from its start, so the layout loaded below exists there
    // too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    start(8550);
  }
  // Called inside the death statements, so only the child's environment changes.
  static void unattended() { ::setenv("ZUK_SIM_UNATTENDED", "1", 1); }
};

TEST_F(SkinsDeath, MissingWindowSkin) {
  etl.skinflag = 1;
  etl.sim_body.body_icon = "nothere.png";
  EXPECT_EXIT(
      {
        unattended();
        SkinnedWidget terminal(nullptr, QStringLiteral("Terminal"));
      },
      ::testing::ExitedWithCode(255), "SkinnedWidget: No skin file nothere.png");
}

TEST_F(SkinsDeath, MissingButtonSkin) {
  etl.skinflag = 1;
  // Only the image for the released state exists. One missing file of the two is enough to end the
  // run, and the report names both.
  write_plain_skin("up.png");
  EXPECT_EXIT(
      {
        unattended();
        SkinnedButton button(nullptr, QRect(), "up.png", "gone.png", "", "", "", "", false, false);
      },
      ::testing::ExitedWithCode(255), "QPushButtonShaper: No skin files up.png, gone.png");
}

TEST_F(SkinsDeath, MissingKeypadSkin) {
  etl.skinflag = 1;
  etl.sim_keyp.body_icon = "keypad.png";
  // Two reports are expected in this order, the shaper's first; the middle of the pattern lets
  // other text, line breaks included, stand between them.
  EXPECT_EXIT(
      {
        unattended();
        TerminalKeyboardWidget keypad(nullptr);
      },
      ::testing::ExitedWithCode(255), "QWidgetShaper: No skin keypad.png(.|\n)*Skin image missing: keypad.png");
}

TEST_F(SkinsDeath, DialogMissingFromTheLayout) {
  // No skin is involved: a title that no dialog in the layout carries ends the simulator, after
  // the two reports matched below.
  EXPECT_EXIT(
      {
        unattended();
        SkinnedDialog dialog(nullptr, QStringLiteral("Fingerprint reader"));
      },
      ::testing::ExitedWithCode(255),
      "SkinnedDialog: No such dialog name -Fingerprint reader-! Leaving last psd!(.|\n)*"
      "SkinnedDialog: No such dialog name -Fingerprint reader-! \n");
}

}  // namespace
