#include "platforms/simulator/gui/key_press_time.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputEvent>
#include <QObject>
#include <QPointer>

#include "platforms/simulator/gui/press_clock.h"

namespace {

using std::chrono::steady_clock;

// A key handler runs within the delivery of the event that pressed it; a
// time seen longer ago than this belongs to an earlier event.
constexpr auto kSameDelivery = std::chrono::milliseconds(100);

class PressWatch : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::ShortcutOverride:
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::TouchBegin:
        seen_ = steady_clock::now();
        pressed_ = clock_.pressed_at(static_cast<QInputEvent*>(e)->timestamp(), seen_);
        break;
      // No press, but each from the window system tells the clock how
      // soon its events arrive.
      case QEvent::KeyRelease:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
      case QEvent::TouchEnd:
        if (e->spontaneous())
          (void)clock_.pressed_at(static_cast<QInputEvent*>(e)->timestamp(), steady_clock::now());
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, e);
  }

  steady_clock::time_point pressed_at() const {
    const auto now = steady_clock::now();
    return now - seen_ <= kSameDelivery ? pressed_ : now;
  }

 private:
  PressClock clock_;
  steady_clock::time_point seen_{};
  steady_clock::time_point pressed_{};
};

// Gone with its application, as after a restart.
QPointer<PressWatch> press_watch;

}  // namespace

void watch_key_press_times(QCoreApplication* app) {
  if (!press_watch.isNull() || app == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  press_watch = new PressWatch;
  press_watch->setParent(app);
  app->installEventFilter(press_watch);
}

steady_clock::time_point key_press_time() {
  return press_watch.isNull() ? steady_clock::now() : press_watch->pressed_at();
}
