/*
 * Checks how the two shaper helpers fit a label or a button to a picture loaded by file name. The
 * pictures are drawn by the tests into the fixture's temporary directory, which is the current
 * one, so bare names resolve there. A missing picture gives 0 and a trace on stderr, and leaves
 * the label without a pixmap.
 */
#include <gtest/gtest.h>

#include <QBitmap>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <string>

#include "platforms/simulator/gui/window_helpers.h"
#include "tests/platforms/simulator/gui/temp_dir_fixture.h"

namespace {

class Shapers : public InTempDir {
 protected:
  // 40 x 20, a transparent left half and an opaque right half.
  static void write_skin(const char* file) {
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(20, 0, 20, 20, Qt::red);
    ASSERT_TRUE(image.save(file));
  }
};

TEST_F(Shapers, LabelTakesTheSkinAndItsShape) {
  write_skin("skin.png");
  QLabel label;
  EXPECT_EQ(QWidgetShaper(&label, 0, 0, "skin.png"), 1);
  // The sizes passed as 0 give way to the picture's own 40 x 20; an equal minimum and maximum fix
  // the widget at it.
  EXPECT_EQ(label.minimumSize(), QSize(40, 20));
  EXPECT_EQ(label.maximumSize(), QSize(40, 20));
  // x = 5 lies in the transparent half, 0 to 19, and x = 30 in the opaque one.
  EXPECT_FALSE(label.mask().contains(QPoint(5, 5)));
  EXPECT_TRUE(label.mask().contains(QPoint(30, 5)));
  EXPECT_FALSE(label.pixmap().isNull());
}

TEST_F(Shapers, OpaqueSkinIsShapedByItsCorners) {
  // RGB32 carries no alpha, so the mask has to come from the colours: the white that fills the
  // corners is cut out, the black square stays.
  QImage image(30, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter(&image).fillRect(10, 10, 10, 10, Qt::black);
  ASSERT_TRUE(image.save("plain.png"));
  QLabel label;
  EXPECT_EQ(QWidgetShaper(&label, 0, 0, "plain.png"), 1);
  EXPECT_FALSE(label.mask().contains(QPoint(2, 2)));
  EXPECT_TRUE(label.mask().contains(QPoint(15, 15)));
}

TEST_F(Shapers, ButtonTakesTheGivenSize) {
  write_skin("skin.png");
  QPushButton button;
  EXPECT_EQ(QPushButtonShaper(&button, 60, 30, "skin.png"), 1);
  EXPECT_EQ(button.minimumSize(), QSize(60, 30));
  EXPECT_EQ(button.maximumSize(), QSize(60, 30));
  EXPECT_FALSE(button.icon().isNull());
}

TEST_F(Shapers, MissingSkinIsTraced) {
  QLabel label;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(QWidgetShaper(&label, 0, 0, "nothere.png"), 0);
  // The null button does no harm because the missing picture ends the call before the widget is
  // needed.
  EXPECT_EQ(QPushButtonShaper(nullptr, 0, 0, "nothere.png"), 0);
  const std::string trace = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(trace.find("QWidgetShaper: No skin nothere.png"), std::string::npos);
  EXPECT_NE(trace.find("QPushButtonShaper: No skin nothere.png"), std::string::npos);
  EXPECT_TRUE(label.pixmap().isNull());
}

}  // namespace
