/*
 * Connects the simulator's glue to Qt through two file-level objects: one runs the event loop in
 * slices, the other forwards drawing, printing, sound and question calls to the widgets.
 * Installing hands the glue their addresses, and removing takes back only those still set. The
 * calls find their widgets through global pointers and skip the work, or fall back, where such a
 * pointer is null.
 */
#include "platforms/simulator/gui/qt_glue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QColor>
#include <QFileInfo>
#include <QPoint>
#include <QRect>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <chrono>

#include "platforms/simulator/gui/color_tables.h"
#include "platforms/simulator/gui/display_widget.h"
#include "platforms/simulator/gui/glue/event_pump.h"
#include "platforms/simulator/gui/glue/sim_windows.h"
#include "platforms/simulator/gui/printer_widget.h"
#include "platforms/simulator/gui/risk_mgmt_handler.h"
#include "platforms/simulator/gui/socket_waiter.h"
#include "platforms/simulator/gui/window_globals.h"

namespace {

class QtEventPump final : public SimEventPump {
 public:
  void process_pending() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }

  // Returns once some events have been handled, which may be well before timeout_ms: with 50 and a
  // key press after 10 ms, it is back after about 10.
  void wait_for_events(int timeout_ms) override {
    // The timer's expiry is itself an event, so the wait ends by then.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(timeout_ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }

  std::int64_t now_ms() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

void play_detached(const QString& file) {
  // Playback outlives this call, so the application owns the effect and frees one still playing
  // when it goes.
  auto* effect = new QSoundEffect(QCoreApplication::instance());
  // The effect frees itself when the sound has ended or cannot be played.
  QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
    // The signal also fires when playback starts, hence the test. deleteLater, because the effect
    // is still emitting its own signal here.
    if (!effect->isPlaying()) effect->deleteLater();
  });
  QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
    if (effect->status() == QSoundEffect::Error) effect->deleteLater();
  });
  effect->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
  effect->play();
}

QRect rect_of(const sim_ink_box& box) { return {box.x, box.y, box.width, box.height}; }

class QtWindows final : public SimWindows {
 public:
  int select(int n, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, timeval* timeout) override {
    const SocketWaiter waiter;
    return waiter.wait(n, readfds, writefds, exceptfds, timeout);
  }

  // chanId must be a valid index into displays; an empty entry is skipped.
  void update_window(int chanId) override {
    if (displays[chanId] != nullptr) displays[chanId]->drawCanvas();
  }

  // Sent, not posted: the ink shows before the next sample arrives.
  void ink_point(int x, int y, const sim_ink_box& box) override {
    if (displays[0] == nullptr) return;
    // The event can live on the stack because sendEvent returns only after it was handled and
    // takes no ownership.
    DisplayWidgetDrawPointEvent event(QPoint(x, y), QColor(Qt::black), rect_of(box));
    QCoreApplication::sendEvent(displays[0], &event);
  }

  void ink_line(int x0, int y0, int x1, int y1, const sim_ink_box& box) override {
    if (displays[0] == nullptr) return;
    DisplayWidgetDrawLineEvent event(QPoint(x0, y0), QPoint(x1, y1), QColor(Qt::black), rect_of(box));
    QCoreApplication::sendEvent(displays[0], &event);
  }

  void init_dark_color_table(int strength) override { build_dark_color_tables(strength); }

  void print_line(unsigned char* line) override {
    if (printWidget != nullptr) printWidget->printLine(line);
  }

  // Gives 0 when the file does not exist; 1 means only that playback was requested, as a later
  // failure is not reported.
  std::int8_t beep(const char* file) override {
    const QString name = QString::fromLocal8Bit(file);
    if (!QFileInfo::exists(name)) return 0;
    play_detached(name);
    return 1;
  }

  icc_verdict risk_mgmt_ask(int again) override {
    if (risk_mgmt == nullptr) return SimWindows::risk_mgmt_ask(again);
    return risk_mgmt->askVerdict(again);
  }

  void close_all() override {
    sim_glue_remove_windows();
    // The application object must have been created with new, and nothing may use it after this.
    delete QCoreApplication::instance();
  }
};

QtEventPump qt_pump;
QtWindows qt_windows;

}  // namespace

void sim_glue_install_windows() {
  sim_set_event_pump(&qt_pump);
  sim_set_windows(&qt_windows);
}

void sim_glue_remove_windows() {
  // A pump or window set installed by someone else in the meantime stays in place.
  if (&sim_event_pump() == &qt_pump) sim_set_event_pump(nullptr);
  if (&sim_windows() == &qt_windows) sim_set_windows(nullptr);
}
