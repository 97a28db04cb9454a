// The simulator on a real (virtual) X display: its terminal window as the
// user sees it, and closing it as a window manager would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QDomDocument>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "tests/platforms/simulator/gui/app/program_runner.h"
#include "tests/platforms/simulator/gui/app/x_display.h"

namespace {

namespace fs = std::filesystem;

constexpr char kTitle[] = "CV terminal simulator";
// The window system's libraries, not the program's, may keep memory to the end.
const std::string kLeaks = "LSAN_OPTIONS=suppressions=" ZUK_APPROVED_DIR "/lsan.supp";

class WindowSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x_.connected()) << "needs an X display (run under xvfb-run)";
    root_ = fs::temp_directory_path() / ("zuksim_x_" + std::to_string(::getpid()));
    fs::remove_all(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // The terminal window once it is shown (a minute at most), or 0.
  xcb_window_t terminal_window(ProgramRunner& sim) {
    for (int i = 0; i < 6000 && sim.running(); ++i) {
      if (const xcb_window_t w = x_.find(kTitle)) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }

  XDisplay x_;
  fs::path root_;
};

TEST_F(WindowSystem, ClosingTheTerminalWindowSavesItsPlaceAndEndsTheProgram) {
  ProgramRunner sim(ZUKSIM_PROGRAM, root_);
  sim.start({}, {"QT_QPA_PLATFORM=xcb", kLeaks});
  ASSERT_TRUE(sim.wait_trace("AppMainFunc")) << sim.trace();
  const xcb_window_t w = terminal_window(sim);
  ASSERT_NE(w, 0u) << sim.trace();
  EXPECT_EQ(x_.geometry(w).topLeft(), QPoint(200, 50));  // no saved place, no layout offset

  x_.move(w, 300, 200);
  ASSERT_EQ(x_.geometry(w).topLeft(), QPoint(300, 200));
  x_.close(w);
  EXPECT_EQ(sim.wait_exit(), 0) << sim.trace();

  QDomDocument settings;
  ASSERT_TRUE(settings.setContent(QString::fromStdString(sim.read("common/cv.xml"))));
  const QDomElement cv = settings.documentElement();
  const QDomElement terminal = cv.firstChildElement("widgets").firstChildElement("Terminal");
  EXPECT_EQ(terminal.attribute("x"), "300");
  EXPECT_EQ(terminal.attribute("y"), "200");
  EXPECT_EQ(cv.firstChildElement("model").attribute("value"), "8550");
}

// A skinned 6780: body, keypad and one key drawn from images of plain
// colours, so that the picture depends on nothing but the program.
void write_skins(const ProgramRunner& sim) {
  const auto image = [&sim](const char* name, QSize size, QColor fill, QColor frame) {
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(fill);
    QPainter painter(&picture);
    painter.setPen(frame);
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    painter.end();
    ASSERT_TRUE(picture.save(QString::fromStdString((sim.dir() / "skins" / name).string())));
  };
  image("body.png", {340, 440}, QColor(60, 60, 70), QColor(200, 200, 210));
  image("keypad.png", {320, 160}, QColor(90, 110, 80), QColor(20, 20, 20));
  image("key.png", {60, 40}, QColor(200, 40, 40), QColor(255, 255, 255));
  image("key_down.png", {60, 40}, QColor(40, 200, 40), QColor(255, 255, 255));
  sim.write("skins/6780layout.xml",
            "<termlayout>"
            "<simbody sx=\"340\" sy=\"440\" body_icon=\"skins/body.png\"/>"
            "<screen off_x=\"10\" off_y=\"10\"/>"
            "<keypad off_x=\"10\" off_y=\"260\" sx=\"320\" sy=\"160\" body_icon=\"skins/keypad.png\"/>"
            "<keypadbutton off_x=\"20\" off_y=\"20\" kpb_icon=\"skins/key.png\" kpb_icon_down=\"skins/key_down.png\""
            " hmi_code=\"HMI_KEY_ENTER\"/>"
            "</termlayout>");
  sim.write("common/cv.xml", "<cv><widgets><Terminal x=\"20\" y=\"30\"/></widgets><model value=\"6780\"/></cv>");
}

TEST_F(WindowSystem, TerminalWindowShowsTheDisplay) {
  ProgramRunner sim(ZUKSIM_PATTERN_PROGRAM, root_);
  write_skins(sim);
  sim.start({}, {"QT_QPA_PLATFORM=xcb", kLeaks});
  ASSERT_TRUE(sim.wait_trace("Pattern drawn")) << sim.trace();
  const xcb_window_t w = terminal_window(sim);
  ASSERT_NE(w, 0u) << sim.trace();
  const QRect area = x_.geometry(w);
  EXPECT_EQ(area, QRect(20, 30, 340, 440));

  const QString approved = QStringLiteral(ZUK_APPROVED_DIR "/terminal_window.png");
  const QImage expected = QImage(approved).convertToFormat(QImage::Format_RGB32);
  // The window paints while the program waits; give it a moment.
  QImage shown;
  for (int i = 0; i < 500; ++i) {
    shown = x_.grab(area);
    if (!expected.isNull() && shown == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (shown != expected) {
    shown.save(QStringLiteral(ZUK_APPROVED_DIR "/terminal_window.actual.png"));
    ADD_FAILURE() << "the terminal window differs from " << approved.toStdString()
                  << "; see terminal_window.actual.png beside it";
  }
  x_.close(w);
  EXPECT_EQ(sim.wait_exit(), 0) << sim.trace();
}

// The start page as a user first sees it, from the program directory the
// build lays out: the display area of the built-in 8550 layout (240 x 240
// at 5, 5) against its approved picture.
TEST_F(WindowSystem, StartPageAsTheUserFirstSeesIt) {
  ProgramRunner sim(ZUKSIM_PROGRAM, root_);
  sim.lay_out_like(ZUK_PROGRAM_DIR);
  sim.start({}, {"QT_QPA_PLATFORM=xcb", kLeaks});
  ASSERT_TRUE(sim.wait_trace("AppMainFunc")) << sim.trace();
  const xcb_window_t w = terminal_window(sim);
  ASSERT_NE(w, 0u) << sim.trace();
  const QRect window = x_.geometry(w);
  const QRect display(window.x() + 5, window.y() + 5, 240, 240);

  const QString approved = QStringLiteral(ZUK_APPROVED_DIR "/start_page.png");
  const QImage expected = QImage(approved).convertToFormat(QImage::Format_RGB32);
  // The first screen is drawn once the browser has powered on; give it a moment.
  QImage shown;
  for (int i = 0; i < 1000; ++i) {
    shown = x_.grab(display);
    if (!expected.isNull() && shown == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (shown != expected) {
    shown.save(QStringLiteral(ZUK_APPROVED_DIR "/start_page.actual.png"));
    ADD_FAILURE() << "the start page differs from " << approved.toStdString()
                  << "; see start_page.actual.png beside it\n" << sim.trace();
  }
  x_.close(w);
  EXPECT_EQ(sim.wait_exit(), 0) << sim.trace();
}

}  // namespace
