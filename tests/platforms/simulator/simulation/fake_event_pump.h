// A virtual clock for the glue's waits: every wait lasts exactly as long as
// it was asked to (plus an optional overshoot), and a test can run code in
// it as the window hooks would.
#pragma once

#include <cstdint>
#include <functional>

#include "platforms/simulator/gui/glue/event_pump.h"

class FakeEventPump : public SimEventPump {
 public:
  FakeEventPump() : previous_(sim_set_event_pump(this)) {}
  ~FakeEventPump() override { sim_set_event_pump(previous_); }
  FakeEventPump(const FakeEventPump&) = delete;
  FakeEventPump& operator=(const FakeEventPump&) = delete;

  void process_pending() override {
    ++processed;
    if (during_process) during_process();
  }

  void wait_for_events(int timeout_ms) override {
    ++waits;
    now += timeout_ms;
    if (during_wait) during_wait(waits);
  }

  std::int64_t now_ms() override { return now; }

  int processed = 0;  // sim_process_events calls
  int waits = 0;      // blocking waits
  std::int64_t now = 0;
  std::function<void(int wait)> during_wait;
  // Run as the window hooks would run on pending events.
  std::function<void()> during_process;

 private:
  SimEventPump* previous_;
};
