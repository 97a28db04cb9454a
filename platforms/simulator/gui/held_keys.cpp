#include "platforms/simulator/gui/held_keys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>

#include <cstdint>
#include <utility>

#include "platforms/simulator/gui/key_repeats.h"
#include "platforms/simulator/gui/x11_auto_repeat.h"

namespace {

// X11's Display of the application's connection, or null elsewhere.
void* x11_display() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? static_cast<void*>(x11->display()) : nullptr;
}

// A key as the keyboard knows it, whatever the modifiers make of it.
std::uint32_t key_of(const QKeyEvent& e) {
  return e.nativeScanCode() != 0 ? e.nativeScanCode() : static_cast<std::uint32_t>(e.key());
}

class HeldKeyWatch : public QObject {
 public:
  explicit HeldKeyWatch(bool presses_only) : repeats_(presses_only) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    // A key event reaches its window once, then the widgets, several of
    // them when one passes it on. A press comes first as the question
    // whether a widget takes it before the shortcuts, which fire then.
    const bool at_window = watched->isWindowType();
    switch (e->type()) {
      case QEvent::ShortcutOverride:
        if (at_window) {
          const auto* k = static_cast<QKeyEvent*>(e);
          repeat_ = repeats_.pressed(key_of(*k), k->isAutoRepeat());
        }
        break;
      case QEvent::KeyPress:
        // A press no shortcut took comes again as a key press; one comes
        // only so while a key sequence is under way: down all the same.
        if (at_window) (void)repeats_.pressed(key_of(*static_cast<QKeyEvent*>(e)), false);
        break;
      case QEvent::KeyRelease:
        if (at_window) {
          repeats_.released(key_of(*static_cast<QKeyEvent*>(e)));
          repeat_ = false;
        }
        break;
      case QEvent::ApplicationStateChange:
        if (QGuiApplication::applicationState() != Qt::ApplicationActive) repeats_.forget();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, e);
  }

  bool take_repeat() { return std::exchange(repeat_, false); }

 private:
  KeyRepeats repeats_;
  bool repeat_ = false;
};

// Gone with its application, as after a restart.
QPointer<HeldKeyWatch> held_key_watch;

}  // namespace

void watch_held_keys(QCoreApplication* app) {
  if (!held_key_watch.isNull() || app == nullptr) return;
  held_key_watch = new HeldKeyWatch(x11_repeat_by_presses(x11_display()));
  held_key_watch->setParent(app);
  app->installEventFilter(held_key_watch);
}

bool take_held_key_repeat() { return !held_key_watch.isNull() && held_key_watch->take_repeat(); }
