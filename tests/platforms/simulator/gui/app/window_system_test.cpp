// The simulator on a real (virtual) X display: its terminal window as the
// user sees it, closing it as a window manager would, and switching the
// model, which starts the program afresh in the same process.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QColor>
#include <QDomDocument>
#include <QImage>
#include <QPainter>

#include <algorithm>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/platforms/simulator/gui/app/program_runner.h"
#include "tests/platforms/simulator/gui/app/x_display.h"

namespace {

namespace fs = std::filesystem;

constexpr char kTitle[] = "CV terminal simulator";
// The keysym of the keyboard's Return key (the simulator's OK).
constexpr std::uint32_t kReturnKeysym = 0xff0d;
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

  // Polls `done` every 10 ms for up to a minute while the program runs.
  static bool eventually(ProgramRunner& sim, const std::function<bool()>& done) {
    for (int i = 0; i < 6000 && sim.running(); ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Installs a start page, TML text encoded by tmlc, in the program's
  // embedded pages, with the fonts and images the build lays out.
  void start_page(const ProgramRunner& sim, const std::string& tml) {
    for (const char* dir : {"font", "images"})
      fs::copy(fs::path(ZUK_PROGRAM_DIR) / dir, sim.dir() / dir,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_TRUE(sim.encode_page(ZUK_TMLC, "embedded.tml", tml));
  }

  // Closes the window as a window manager would: the program ends at once
  // with 0 and has written its settings.
  void close_ends_the_program(ProgramRunner& sim, xcb_window_t w) {
    fs::remove(sim.dir() / "common" / "cv.xml");
    x_.close(w);
    EXPECT_EQ(sim.wait_exit(), 0) << sim.trace();
    EXPECT_TRUE(fs::exists(sim.dir() / "common" / "cv.xml"));
  }

  XDisplay x_;
  fs::path root_;
};

// The average brightness of a picture, 0 to 255.
double brightness(const QImage& picture) {
  double sum = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) sum += qGray(picture.pixel(x, y));
  return picture.isNull() ? 0 : sum / (picture.width() * picture.height());
}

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

// With nobody pressing a key the backlight goes off after its time-out and
// the display is drawn dimmed; a key brings it back as it was. Closed while
// dimmed, the program ends as from any other state.
TEST_F(WindowSystem, BacklightTimeOutDimsTheDisplayAndAKeyRestoresIt) {
  ProgramRunner sim(ZUKSIM_PROGRAM, root_);
  start_page(sim,
             "<tml><vardcl name=\"cvbr.backlight.timeout\" type=\"integer\" value=\"2\" volatile=\"no\"/>"
             "<vardcl name=\"cvbr.backlight.off_strength\" type=\"integer\" value=\"100\" volatile=\"no\"/>"
             "<screen id=\"main\" next=\"#main\"><setvar name=\"cvbr.backlight.timeout\" lo=\"2\"/>"
             "<display><h1>Backlight</h1><p>Dimmed after two seconds without a key.</p></display></screen>"
             "<screen id=\"error\" next=\"#main\"><display><p>Error</p></display></screen></tml>");
  sim.start({}, {"QT_QPA_PLATFORM=xcb", kLeaks});
  const xcb_window_t w = terminal_window(sim);
  ASSERT_NE(w, 0u) << sim.trace();
  const QRect window = x_.geometry(w);
  const QRect display(window.x() + 5, window.y() + 5, 240, 240);

  // The page drawn whole: black text on white, lit, the same a moment later.
  QImage lit;
  ASSERT_TRUE(eventually(sim, [&] {
    lit = x_.grab(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return brightness(lit) > 200 && brightness(lit) < 254 && x_.grab(display) == lit;
  })) << sim.trace();
  QImage dimmed;
  ASSERT_TRUE(eventually(sim, [&] {
    dimmed = x_.grab(display);
    return brightness(dimmed) < brightness(lit) * 0.75;
  })) << "the display was not dimmed: " << brightness(lit) << " " << brightness(dimmed);

  x_.key(w, '1');
  EXPECT_TRUE(eventually(sim, [&] { return std::abs(brightness(x_.grab(display)) - brightness(lit)) < 1; }))
      << "a key did not light the display again\n" << sim.trace();
  ASSERT_TRUE(eventually(sim, [&] { return brightness(x_.grab(display)) < brightness(lit) * 0.75; }));
  close_ends_the_program(sim, w);
}

// A close while the browser waits for the gateway's answer, or for a key on
// a bad-data screen, ends the program just the same.
TEST_F(WindowSystem, ClosingWhileWaitingEndsTheProgram) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  ASSERT_EQ(::fcntl(listener, F_SETFL, O_NONBLOCK), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string port = std::to_string(ntohs(address.sin_port));

  // The gateway accepts and never answers.
  const std::string settings[][2] = {
      {"cvbr.connection.endstate", "down"}, {"ip.ssl", "no"}, {"cvgw.timeout", "30"}, {"ppp.login", ""},
      {"ppp.password", ""}, {"ppp.authtype", "chap"}, {"ip.media", "socket"}, {"ip.retries", "1"},
      {"ip.conn_timeout", "20"}, {"cvgw.certificate.strict", "no"}, {"cvgw.certificate", ""},
      {"terminal.certificate", ""}, {"terminal.privkey", ""}, {"cvgw.ip", "127.0.0.1"}, {"cvgw.port", port},
      {"terminal.itid", "T1"}, {"terminal.password", "pw"}};
  // And what the gateway's client reads and writes besides.
  std::string declarations =
      "<vardcl name=\"cvbr.unique_id\" type=\"integer\" value=\"1\"/>"
      "<vardcl name=\"cvbr.backlight.off_strength\" type=\"integer\" value=\"100\"/>"
      "<vardcl name=\"cvbr.next_gateway\" type=\"date\"/><vardcl name=\"cvbr.last_connection_dt\" type=\"date\"/>";
  std::string setvars;
  for (const auto& [name, value] : settings) {
    declarations += "<vardcl name=\"" + name + "\" volatile=\"no\"/>";
    setvars += "<setvar name=\"" + name + "\" lo=\"" + value + "\"/>";
  }
  // Key 1 leads from the start page to the screen of the state.
  const auto page = [&](const std::string& screen) {
    return "<tml>" + declarations + "<vardcl name=\"w.amount\" type=\"integer\" value=\"0\"/>" +
           "<screen id=\"main\" next=\"#main\">" + setvars +
           "<next uri=\"#main\"><variant key=\"1\" uri=\"#state\"/></next>"
           "<display><p>Waiting</p></display></screen>" +
           screen + "<screen id=\"error\" next=\"#main\"><display><p>Error</p></display></screen></tml>";
  };

  struct State {
    const char* name;
    std::string screen;
    std::vector<std::uint32_t> keys;
    std::function<bool(ProgramRunner&)> reached;
  };
  const State states[] = {
      {"waiting on the gateway", "<screen id=\"state\" next=\"#main\"><call_func name=\"connect_to_server\"/></screen>",
       {'1'},
       [&](ProgramRunner&) {
         const int accepted = ::accept(listener, nullptr, nullptr);
         if (accepted >= 0) ::close(accepted);
         return accepted >= 0;
       }},
      {"a bad-data screen",
       "<screen id=\"state\" next=\"#main\"><display><form><p><input type=\"number\" name=\"w.amount\" "
       "min=\"1\" max=\"3\"><baddata><p>Out of range</p></baddata></input></p></form></display></screen>",
       {'1', '9', kReturnKeysym},
       [](ProgramRunner& sim) { return sim.trace().find("Render baddata.") != std::string::npos; }},
  };
  int n = 0;
  for (const State& state : states) {
    SCOPED_TRACE(state.name);
    ProgramRunner sim(ZUKSIM_PROGRAM, root_ / ("state" + std::to_string(++n)));
    start_page(sim, page(state.screen));
    sim.start({}, {"QT_QPA_PLATFORM=xcb", kLeaks});
    const xcb_window_t w = terminal_window(sim);
    ASSERT_NE(w, 0u) << sim.trace();
    const QRect window = x_.geometry(w);
    const QRect display(window.x() + 5, window.y() + 5, 240, 240);
    // Keys once the start page is shown; the first leads to the state's screen.
    ASSERT_TRUE(eventually(sim, [&] { return brightness(x_.grab(display)) > 200; })) << sim.trace();
    // A key the window gets before it has the keyboard's focus is lost:
    // pressed again until the state's screen opens.
    const auto opened = [&] { return sim.trace().find("Init. URI: emb://embedded.tml#state") != std::string::npos; };
    for (int tries = 0; tries < 20 && !opened(); ++tries) {
      x_.key(w, state.keys.front());
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(opened()) << sim.trace();
    for (std::size_t i = 1; i < state.keys.size(); ++i) {
      x_.key(w, state.keys[i]);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_TRUE(eventually(sim, [&] { return state.reached(sim); })) << sim.trace();
    close_ends_the_program(sim, w);
  }
  ::close(listener);
}

// The model switch, pressed through the server's pointer as a user does: the
// dialog's buttons take no keyboard focus. The built-in layout of 8550, with
// the models offered in the order given.
class ModelSwitch : public WindowSystem {
 protected:
  static constexpr char kDialog[] = "Switch simulator model";
  static constexpr char kQuestion[] = "Warning";
  static constexpr std::uint32_t kEscapeKeysym = 0xff1b;
  static constexpr std::uint32_t kHomeKeysym = 0xff50;
  inline static const std::string kIdentity[][2] = {
      {"serial", "855000000001"}, {"manufacturer_id", "ZUK"},   {"reference_id", "ZUK-SIM"},
      {"manufacturing_date", "2612"}, {"prk_name", "ZUKPRK"}, {"app_name", "ZUKBROWSER"},
      {"program_name", "ZUKSIM"},  {"version", "1.0"}};

  void offer(const ProgramRunner& sim, const std::vector<std::string>& models) {
    std::string terminal = "<terminal>";
    // Each model's identity whole, as the running model's must be.
    for (const std::string& model : models) {
      terminal += "<model value=\"" + model + "\">";
      for (const auto& [name, value] : kIdentity) terminal += "<" + name + " value=\"" + value + "\"/>";
      terminal += "</model>";
    }
    sim.write("common/terminal.xml", terminal + "</terminal>");
    sim.write("common/cv.xml",
              "<cv><widgets><Terminal x=\"200\" y=\"50\"/></widgets><model value=\"8550\"/></cv>");
  }

  // Clicks MODEL in the function row (45 x 30, 35 above the body's bottom
  // edge, at 200), moves the list, which opens on the running model, to its
  // first entry, and clicks the dialog's "ok" (50 x 30 at 10, 40 above its
  // bottom edge).
  void choose_first_model(ProgramRunner& sim, xcb_window_t terminal) {
    const QRect body = x_.geometry(terminal);
    const xcb_window_t dialog = [&] {
      // The window may take the first click for its activation: clicked
      // again until the dialog opens.
      for (int tries = 0; tries < 20 && sim.running(); ++tries) {
        x_.click(body.x() + 222, body.bottom() + 1 - 35 + 15);
        for (int i = 0; i < 50; ++i) {
          if (const xcb_window_t w = x_.find(kDialog)) return w;
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
      return xcb_window_t{0};
    }();
    ASSERT_NE(dialog, 0u) << sim.trace();
    // On a loaded machine the key or the click may come before the dialog
    // takes them: both again until the dialog closes or asks.
    const QRect area = x_.geometry(dialog);
    const auto answered = [&] { return x_.find(kDialog) == 0 || x_.find(kQuestion) != 0; };
    for (int tries = 0; tries < 20 && !answered() && sim.running(); ++tries) {
      x_.key(dialog, kHomeKeysym);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      x_.click(area.x() + 35, area.bottom() + 1 - 40 + 15);
      for (int i = 0; i < 50 && !answered(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Chooses the list's first model, not the running one, until the
  // question comes: on a loaded machine the list may not have taken its key
  // before "ok", which then closes the dialog on the running model and
  // changes nothing. The question's window, or 0.
  xcb_window_t ask_for_first_model(ProgramRunner& sim, xcb_window_t terminal) {
    for (int tries = 0; tries < 5 && sim.running(); ++tries) {
      choose_first_model(sim, terminal);
      for (int i = 0; i < 300 && sim.running(); ++i) {
        if (const xcb_window_t question = x_.find(kQuestion)) return question;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    return 0;
  }

  static std::vector<fs::path> open_files(pid_t pid) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
      files.push_back(fs::read_symlink(entry.path(), ec));
    return files;
  }

  static std::vector<std::string> arguments(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
    return args;
  }
};

TEST_F(ModelSwitch, TheRunningModelClosesTheDialogWithoutAQuestion) {
  ProgramRunner sim(ZUKSIM_PROGRAM, root_);
  offer(sim, {"8550", "5100"});
  sim.start({}, {"QT_QPA_PLATFORM=xcb", kLeaks});
  ASSERT_TRUE(sim.wait_trace("AppMainFunc")) << sim.trace();
  const xcb_window_t w = terminal_window(sim);
  ASSERT_NE(w, 0u) << sim.trace();
  choose_first_model(sim, w);
  ASSERT_TRUE(eventually(sim, [&] { return x_.find(kDialog) == 0; })) << sim.trace();
  EXPECT_EQ(x_.find(kQuestion), 0u);
  ASSERT_TRUE(sim.running()) << sim.trace();
  close_ends_the_program(sim, w);
}

TEST_F(ModelSwitch, NoKeepsTheSettingsAsTheyWere) {
  ProgramRunner sim(ZUKSIM_PROGRAM, root_);
  offer(sim, {"5100", "8550"});
  sim.start({}, {"QT_QPA_PLATFORM=xcb", kLeaks});
  ASSERT_TRUE(sim.wait_trace("AppMainFunc")) << sim.trace();
  const xcb_window_t w = terminal_window(sim);
  ASSERT_NE(w, 0u) << sim.trace();
  const std::string settings = sim.read("common/cv.xml");
  ASSERT_NE(ask_for_first_model(sim, w), 0u) << sim.trace();
  // The question's "No", pressed again while the box stands (it may not
  // hold the focus yet on a loaded machine).
  int polls = 0;
  ASSERT_TRUE(eventually(sim, [&] {
    if (polls++ % 50 == 0 && x_.find(kQuestion) != 0) x_.press(kEscapeKeysym);
    return x_.find(kQuestion) == 0 && x_.find(kDialog) == 0;
  })) << sim.trace();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(sim.read("common/cv.xml"), settings);
  EXPECT_EQ(x_.find(kTitle), w);
  ASSERT_TRUE(sim.running()) << sim.trace();
}

// "Yes" for 5100: the settings name it, the clean list's entries are gone,
// and the same process runs the program afresh, as started from its
// absolute path, with nothing of the old run open (descriptor 9, inherited
// without close-on-exec, stands for what the old run held).
TEST_F(ModelSwitch, YesRestartsTheSameProcessAsTheChosenModel) {
  ProgramRunner sim(ZUKSIM_PROGRAM, root_);
  offer(sim, {"5100", "8550"});
  sim.write("common/killlist.xml",
            R"(<killlist><direntry value="cache"/><direntry value="posts"/></killlist>)");
  fs::create_directories(sim.dir() / "cache");
  sim.write("cache/page.bin", "x");
  sim.write("posts", "x");
  const fs::path marker = root_ / "marker";
  std::ofstream(marker) << "old run";
  // Whatever the test's runner left at 9 is set aside for the start.
  const int kept = ::fcntl(9, F_DUPFD_CLOEXEC, 10);
  const int fd = ::open(marker.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::dup2(fd, 9), 9);
  ::close(fd);
  sim.start({}, {"QT_QPA_PLATFORM=xcb", kLeaks});
  if (kept >= 0) {
    ::dup2(kept, 9);
    ::close(kept);
  } else {
    ::close(9);
  }
  const pid_t pid = sim.pid();
  ASSERT_TRUE(sim.wait_trace("AppMainFunc")) << sim.trace();
  const xcb_window_t w = terminal_window(sim);
  ASSERT_NE(w, 0u) << sim.trace();
  const auto holds_marker = [&] {
    const std::vector<fs::path> files = open_files(pid);
    return std::find(files.begin(), files.end(), marker) != files.end();
  };
  ASSERT_TRUE(holds_marker());

  ASSERT_NE(ask_for_first_model(sim, w), 0u) << sim.trace();
  // The question's default, "Yes". On a loaded machine the box may not hold
  // the focus yet when the key comes, so the key is pressed again while the
  // box stands. The new run starts as the first did.
  int polls = 0;
  ASSERT_TRUE(eventually(sim, [&] {
    if (polls++ % 50 == 0 && x_.find(kQuestion) != 0) x_.press(kReturnKeysym);
    const std::string trace = sim.trace();
    return trace.find("AppMainFunc") != trace.rfind("AppMainFunc");
  })) << sim.trace();
  xcb_window_t restarted = 0;
  eventually(sim, [&] {
    restarted = x_.find(kTitle);
    return restarted != 0 && x_.geometry(restarted).width() == 266;
  });
  // The 5100's body is 266 wide (the 8550's is not).
  ASSERT_NE(restarted, 0u) << sim.trace();
  EXPECT_EQ(sim.pid(), pid);
  const fs::path program = sim.dir() / fs::path(ZUKSIM_PROGRAM).filename();
  EXPECT_EQ(arguments(pid), std::vector<std::string>{program.string()});
  EXPECT_FALSE(holds_marker());
  EXPECT_FALSE(fs::exists(sim.dir() / "cache"));
  EXPECT_FALSE(fs::exists(sim.dir() / "posts"));
  QDomDocument settings;
  ASSERT_TRUE(settings.setContent(QString::fromStdString(sim.read("common/cv.xml"))));
  EXPECT_EQ(settings.documentElement().firstChildElement("model").attribute("value"), "5100");
  close_ends_the_program(sim, restarted);
}

// The chip card's eject dialog as a user meets it on the 8550 and the 6780:
// INSERT, the reader dialog's "insert", and the dialog that stays up while
// the card is in, whose saved place lies over the paper (8550) or the keys
// (6780), opens where it hides nothing and nothing hides it.
class EjectDialog : public ModelSwitch, public ::testing::WithParamInterface<int> {};

TEST_P(EjectDialog, OpensBesideTheTerminalAndThePaper) {
  const int model = GetParam();
  ProgramRunner sim(ZUKSIM_PROGRAM, root_);
  offer(sim, {std::to_string(model)});
  const char* saved = model == 8550 ? "x=\"600\" y=\"250\"" : "x=\"300\" y=\"400\"";
  sim.write("common/cv.xml", "<cv><widgets><Terminal x=\"200\" y=\"50\"/><Printer/><EMV_Cards_Eject " +
                                 std::string(saved) + "/></widgets><model value=\"" + std::to_string(model) +
                                 "\"/></cv>");
  std::ifstream cards(fs::path(ZUK_PROGRAM_DIR) / "common" / "emv.xml", std::ios::binary);
  sim.write("common/emv.xml", std::string(std::istreambuf_iterator<char>(cards), {}));
  sim.start({}, {"QT_QPA_PLATFORM=xcb", kLeaks});
  ASSERT_TRUE(sim.wait_trace("AppMainFunc")) << sim.trace();
  const xcb_window_t w = terminal_window(sim);
  ASSERT_NE(w, 0u) << sim.trace();
  const QRect body = x_.geometry(w);

  // INSERT (45 x 30 at 53, 35 above the body's bottom edge), clicked until
  // the reader opens; then its "insert" (50 x 30 at 20, 40 above its
  // bottom edge).
  xcb_window_t reader = 0;
  for (int tries = 0; tries < 20 && reader == 0 && sim.running(); ++tries) {
    x_.click(body.x() + 53 + 22, body.bottom() + 1 - 35 + 15);
    for (int i = 0; i < 50 && reader == 0; ++i) {
      reader = x_.find("ICC card reader");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ASSERT_NE(reader, 0u) << sim.trace();
  // The dialog may take the first click for its activation: clicked again
  // until the card is in.
  const QRect reader_area = x_.geometry(reader);
  xcb_window_t eject = 0;
  for (int tries = 0; tries < 20 && eject == 0 && sim.running(); ++tries) {
    if (x_.find("ICC card reader") != 0) x_.click(reader_area.x() + 20 + 25, reader_area.bottom() + 1 - 40 + 15);
    for (int i = 0; i < 50 && eject == 0; ++i) {
      eject = x_.find("ICC card eject");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ASSERT_NE(eject, 0u) << sim.trace();

  const QRect dialog = x_.geometry(eject);
  EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(dialog));
  EXPECT_FALSE(dialog.intersects(x_.geometry(w))) << dialog.x() << "," << dialog.y();
  QRect taken = dialog.united(x_.geometry(w));
  if (const xcb_window_t printer = x_.find("CV simulator printer output")) {
    EXPECT_FALSE(dialog.intersects(x_.geometry(printer))) << dialog.x() << "," << dialog.y();
    taken = taken.united(x_.geometry(printer));
  }
  // What the user sees, for a look when the place is in doubt.
  if (const char* shots = std::getenv("ZUK_SCREENSHOT_DIR"))
    x_.grab(taken).save(QString::fromLatin1("%1/eject_%2.png").arg(QLatin1String(shots)).arg(model));
  close_ends_the_program(sim, w);
}

INSTANTIATE_TEST_SUITE_P(Models, EjectDialog, ::testing::Values(8550, 6780));

}  // namespace
