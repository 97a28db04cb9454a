#include "platforms/simulator/gui/event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

class DefaultPump final : public SimEventPump {
 public:
  void process_pending() override {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents(QEventLoop::AllEvents);
  }

  void wait_for_events(int timeout_ms) override {
    if (QCoreApplication::instance() == nullptr) {
      // No windows exist: nothing can arrive but the end of the wait.
      std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
      return;
    }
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

DefaultPump default_pump;
SimEventPump* installed = nullptr;

}  // namespace

SimEventPump& sim_event_pump() { return installed != nullptr ? *installed : default_pump; }

SimEventPump* sim_set_event_pump(SimEventPump* pump) {
  SimEventPump* previous = installed;
  installed = pump;
  return previous;
}
