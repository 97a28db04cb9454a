/*
 * Compares what the display widget paints with the simulated screen's bitmap, pixel by pixel.
 * drawCanvas turns that bitmap into colours through the current mode's tables, and grabbing the
 * widget gives the picture to check. The mouse tests go the other way, from Qt events sent to the
 * widget to recorded touches or ink. Mode and bitmap are global and depend on the chosen model, so
 * each test calls make_display before it uses them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platforms/simulator/gui/color_tables.h"
#include "platforms/simulator/gui/display_widget.h"
#include "platforms/simulator/gui/window_globals.h"
#include "platforms/simulator/simulation/api/hmi.h"
#include "platforms/simulator/simulation/hmi_state.h"
#include "tests/browser/rnm/golden_screen.h"
#include "tests/platforms/simulator/gui/windows/window_fixture.h"
#include "tests/platforms/simulator/gui/windows/approved_picture.h"

namespace {

// The parent window owns the display widget, so the pointer from make_display is valid until
// parent_ is replaced or destroyed.
class Display : public WindowTest {
 protected:
  // The display widget of screen 0 in a parent window, as the window
  // construction makes it.
  DisplayWidget* make_display(int model) {
    // The model comes first because it selects the mode, from which the widget takes its size and
    // colours.
    start(model);
    init_color_tables();
    parent_ = std::make_unique<QWidget>();
    return new DisplayWidget(parent_.get(), 294, 0);
  }

  // What the screen shows, as the widget paints it.
  static QImage shown(DisplayWidget* display) { return display->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  static void mouse(DisplayWidget* display, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    // Sent straight to the widget, so points outside it arrive too, as in a real drag. buttons
    // holds what is still down after the event, hence none for a release.
    QMouseEvent event(type, QPointF(pos), display->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(display, &event);
  }

  std::unique_ptr<QWidget> parent_;
};

TEST_F(Display, SmallModelIsScaledTwice) {
  DisplayWidget* display = make_display(5100);
  EXPECT_EQ(display->size(), QSize(256, 128));
  EXPECT_EQ(display->pos(), QPoint(5, 5));
  // The parent is the doubled display plus 5 pixels on either side, 256 + 10 = 266 wide, and 128 +
  // 294 = 422 high.
  EXPECT_EQ(parent_->size(), QSize(128 * 2 + 10, 64 * 2 + 294));
  EXPECT_EQ(display->objectName(), QStringLiteral("DisplayWidget"));

  // Pixel (1, 0) set: a 2 x 2 block of ink at (2, 0).
  get_current_bm(0)[0] = 0x40;
  // The top bit of a byte is its leftmost pixel, so 0x40 is x = 1, which doubling turns into x = 2
  // and 3.
  display->drawCanvas();
  const QImage image = shown(display);
  ASSERT_EQ(image.size(), QSize(256, 128));
  const QRgb ink = etl.pmode_cur[0]->colorTable[1];
  const QRgb paper = etl.pmode_cur[0]->colorTable[0];
  EXPECT_EQ(image.pixel(0, 0), paper);
  for (QPoint p : {QPoint(2, 0), QPoint(3, 0), QPoint(2, 1), QPoint(3, 1)}) EXPECT_EQ(image.pixel(p), ink);
  EXPECT_EQ(image.pixel(4, 0), paper);
}

// 240 one-bit pixels a row are 30 bytes, not a multiple of 4.
TEST_F(Display, RowsThatAreNotWordAlignedArePixelExact) {
  DisplayWidget* display = make_display(6550);
  const mode_ist& mode = *etl.pmode_cur[0];
  ASSERT_EQ(mode.w, 240);
  ASSERT_EQ(mode.bpp, 1);
  std::uint8_t* bm = get_current_bm(0);
  // QImage aligns its own rows to 4 bytes, 32 here; mixing up the two strides would shift each row
  // by 2 bytes more than the one before.
  const int stride = 30;
  for (int y = 0; y < mode.h; ++y)
    for (int x = 0; x < stride; ++x) bm[y * stride + x] = static_cast<std::uint8_t>((y * 7 + x * 13) ^ (x << 3));
  display->drawCanvas();
  const QImage image = shown(display);
  ASSERT_EQ(image.size(), QSize(240, 160));
  // Counted, so that a wrong stride gives one failure and not up to 240 * 160 = 38400.
  int wrong = 0;
  for (int y = 0; y < mode.h; ++y)
    for (int x = 0; x < mode.w; ++x) {
      // For x = 10 this reads byte 1 and shifts by 7 - 2 = 5.
      const int bit = (bm[y * stride + x / 8] >> (7 - x % 8)) & 1;
      if (image.pixel(x, y) != mode.colorTable[static_cast<std::size_t>(bit)]) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Display, EightBitModeUsesTheIndexes) {
  DisplayWidget* display = make_display(6780);
  std::uint32_t h = 0;
  ASSERT_EQ(hmiOpen("DEFAULT", &h), 0);
  ASSERT_EQ(hmiGraphicBppSet(h, HMI_BPP_8), 0);
  // Bound after the depth is set, since a reference stays with the mode that was current when it
  // was made.
  const mode_ist& mode = *etl.pmode_cur[0];
  ASSERT_EQ(mode.bpp, 8);
  std::uint8_t* bm = get_current_bm(0);
  bm[0] = 12;
  // At one byte a pixel a row takes mode.w bytes, so this is column 1 of row 1.
  bm[mode.w + 1] = 200;
  display->drawCanvas();
  const QImage image = shown(display);
  EXPECT_EQ(image.pixel(0, 0), mode.colorTable[12]);
  EXPECT_EQ(image.pixel(1, 1), mode.colorTable[200]);
  EXPECT_EQ(hmiClose(h), 0);
}

// The renderer's tests picture a colour screen as this widget shows it: a
// screen of every palette index, pixel for pixel.
TEST_F(Display, RendererPicturesShowTheWidgetsColours) {
  DisplayWidget* display = make_display(8550);
  std::uint32_t h = 0;
  ASSERT_EQ(hmiOpen("DEFAULT", &h), 0);
  ASSERT_EQ(hmiGraphicBppSet(h, HMI_BPP_8), 0);
  const mode_ist& mode = *etl.pmode_cur[0];
  ASSERT_EQ(mode.bpp, 8);
  std::uint8_t* bm = get_current_bm(0);
  // The cast wraps the running index after 255, and the added row number skips one index at each
  // new row, so a slip by a row shows up.
  for (int i = 0; i < mode.w * mode.h; ++i) bm[i] = static_cast<std::uint8_t>(i + i / mode.w);
  display->drawCanvas();
  const QImage image = shown(display);
  // Where the widget enlarges the display, one pixel of it is a block.
  const int scale = image.width() / mode.w;
  ASSERT_GE(scale, 1);
  ASSERT_EQ(image.height(), mode.h * scale);
  const Canvas canvas{static_cast<Dimen>(mode.w), static_cast<Dimen>(mode.h), -1, 8, bm};
  const zuk_test::RgbPicture picture = zuk_test::display_picture_rgb(canvas);
  int wrong = 0;
  for (int y = 0; y < mode.h; ++y)
    for (int x = 0; x < mode.w; ++x) {
      // Three bytes a pixel and no padding between rows: pixel (2, 1) starts at (mode.w + 2) * 3.
      const std::uint8_t* rgb = &picture.rgb[static_cast<std::size_t>((y * mode.w + x) * 3)];
      if (image.pixel(x * scale, y * scale) != qRgb(rgb[0], rgb[1], rgb[2])) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(hmiClose(h), 0);
}

TEST_F(Display, OnlyFullBacklightUsesTheFullColours) {
  DisplayWidget* display = make_display(8550);
  std::uint32_t h = 0;
  ASSERT_EQ(hmiOpen("DEFAULT", &h), 0);
  const mode_ist& mode = *etl.pmode_cur[0];
  hmiOutputConfig_t config{};
  config.fields = HMI_OUTPUT_CONFIG_BACKLIGHT;
  // The two sides of the switch: 99 must already use the dimmed table, 100 the full one.
  for (std::uint32_t level : {99u, 100u}) {
    config.backlight = level;
    ASSERT_EQ(hmiOutputConfigWrite(h, &config), 0);
    ASSERT_EQ(get_backlight(0), static_cast<int>(level));
    display->drawCanvas();
    const QRgb expected = level == 100 ? mode.colorTable[0] : mode.darkColorTable[0];
    EXPECT_EQ(shown(display).pixel(10, 10), expected) << level;
    if (level == 99) {
      // Level 99 darkens by a factor of only 101; if rounding made both colours equal, the check
      // above would prove nothing.
      EXPECT_NE(mode.colorTable[0], mode.darkColorTable[0]);
    }
  }
  EXPECT_EQ(hmiClose(h), 0);
}

TEST_F(Display, UnsupportedDepthIsTracedAndKeepsThePicture) {
  DisplayWidget* display = make_display(8550);
  display->drawCanvas();
  const QImage before = shown(display);
  mode_ist& mode = *etl.pmode_cur[0];
  // mode refers to the shared entry, not a copy, so its depth has to be put back for whatever uses
  // it next.
  const int depth = mode.bpp;
  mode.bpp = 4;
  // Changes the bitmap, so that an unchanged picture means nothing was drawn, not that there was
  // nothing new to draw.
  get_current_bm(0)[0] = 0xFF;
  ::testing::internal::CaptureStderr();
  display->drawCanvas();
  const std::string trace = ::testing::internal::GetCapturedStderr();
  mode.bpp = depth;
  EXPECT_NE(trace.find("DisplayWidget::drawCanvas: unsupported color depth: 4"), std::string::npos) << trace;
  EXPECT_EQ(shown(display), before);
}

TEST_F(Display, DragLeavingTheWidgetReportsItsLastInsidePoint) {
  DisplayWidget* display = make_display(8550);
  std::uint32_t h = 0;
  ASSERT_EQ(hmiOpen("DEFAULT", &h), 0);
  ASSERT_EQ(hmiTouchCoordReq(h), RET_RUNNING);
  auto& touches = zuk::sim::hmi_state().channels[0].touches;

  mouse(display, QEvent::MouseButtonPress, {10, 12}, Qt::LeftButton);
  mouse(display, QEvent::MouseMove, {20, 22}, Qt::LeftButton);
  mouse(display, QEvent::MouseMove, {-4, 300}, Qt::LeftButton);
  mouse(display, QEvent::MouseButtonRelease, {-4, 300}, Qt::NoButton);
  // Four events leave two touches, the press and the last point inside, (20, 22); (-4, 300) is not
  // recorded.
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].x, 10);
  EXPECT_EQ(touches[0].y, 12);
  EXPECT_EQ(touches[1].x, 20);
  EXPECT_EQ(touches[1].y, 22);

  // A release with no press before it is nobody's touch.
  touches.clear();
  mouse(display, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
  EXPECT_TRUE(touches.empty());
  EXPECT_EQ(hmiClose(h), 0);
}

TEST_F(Display, InkIsDrawnOverTheScreenUntilTheNextRepaint) {
  DisplayWidget* display = make_display(8550);
  display->drawCanvas();
  const QRgb paper = shown(display).pixel(50, 50);
  // Covers 40 to 59 on both axes, so the x values 45 and 50 used below are inside, and 30, 65 and
  // 70 outside.
  const QRect board(40, 40, 20, 20);

  DisplayWidgetDrawPointEvent point({50, 50}, Qt::red, board);
  // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
  EXPECT_TRUE(QCoreApplication::sendEvent(display, &point));
  // Grabbing paints the widget anew, so the ink must be kept in the picture it paints from.
  EXPECT_EQ(shown(display).pixel(50, 50), qRgb(255, 0, 0));

  // Both ends outside the board: nothing, though the line crosses it.
  DisplayWidgetDrawLineEvent crossing({30, 45}, {70, 45}, Qt::blue, board);
  EXPECT_TRUE(QCoreApplication::sendEvent(display, &crossing));
  EXPECT_EQ(shown(display).pixel(45, 45), paper);

  // One end inside: drawn, clipped to the board.
  DisplayWidgetDrawLineEvent inside({45, 45}, {70, 45}, Qt::blue, board);
  EXPECT_TRUE(QCoreApplication::sendEvent(display, &inside));
  EXPECT_EQ(shown(display).pixel(50, 45), qRgb(0, 0, 255));
  EXPECT_EQ(shown(display).pixel(65, 45), paper);

  // Paints from the screen's bitmap, which the ink never entered, so the paper colour returns.
  display->drawCanvas();
  EXPECT_EQ(shown(display).pixel(50, 50), paper);
}

// A signature stroke drawn with the mouse that leaves the board: its ink,
// black and only inside the board, compared with the approved picture
// beside this test (a difference leaves ".actual.png" next to it); the next
// screen update paints it over.
TEST_F(Display, SignatureInkStaysInsideTheBoard) {
  DisplayWidget* display = make_display(8550);
  // The drawing board calls are given no widget; this global leads them to it. It is cleared at
  // the end because the widget goes with the fixture.
  displays[0] = display;
  display->drawCanvas();
  const QImage before = shown(display);
  std::uint32_t h = 0;
  ASSERT_EQ(hmiOpen("DEFAULT", &h), 0);
  hmiTouchDrawBdConfig_t config{};
  config.wndPosition = {40, 40, 100, 60};
  config.captureMode = HMI_TOUCH_CAPTURE_DOWN_ONLY;
  std::uint32_t box = 9;
  ASSERT_EQ(hmiDrawingBoardAlloc(h, &config, &box), 0);
  ASSERT_EQ(hmiDrawingBoardReq(h, box, 0, 0, HMI_TOUCH_SOURCE_PEN_FINGER), RET_RUNNING);

  mouse(display, QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton);
  mouse(display, QEvent::MouseMove, {120, 80}, Qt::LeftButton);
  // The board ends at x = 139 and y = 99, so this stroke starts inside and leaves on its way to
  // (200, 150).
  mouse(display, QEvent::MouseMove, {200, 150}, Qt::LeftButton);
  mouse(display, QEvent::MouseButtonRelease, {200, 150}, Qt::NoButton);
  const QImage actual = shown(display);
  int ink = 0;
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x)
      if (actual.pixel(x, y) == qRgb(0, 0, 0)) {
        ++ink;
        EXPECT_TRUE(QRect(40, 40, 100, 60).contains(x, y)) << x << "," << y;
      }
  // At one pixel a column the first stroke gives 71, from x = 50 to 120, and the second about 19
  // more up to x = 139, so passing 80 takes both.
  EXPECT_GT(ink, 80);  // the two strokes, the second cut at the board

  expect_approved_picture(actual, "drawing_board_ink");

  display->drawCanvas();
  EXPECT_EQ(shown(display), before);
  displays[0] = nullptr;
  EXPECT_EQ(hmiClose(h), 0);
}

}  // namespace
