// A virtual clock for sim_sleep: each blocking wait lasts the next scripted
// duration (or exactly its time-out when the script has run out).
#pragma once

#include <cstdint>
#include <deque>

#include "platforms/simulator/gui/glue/event_pump.h"

class ScriptedPump : public SimEventPump {
 public:
  ScriptedPump() : previous_(sim_set_event_pump(this)) {}
  ~ScriptedPump() override { sim_set_event_pump(previous_); }
  ScriptedPump(const ScriptedPump&) = delete;
  ScriptedPump& operator=(const ScriptedPump&) = delete;

  void process_pending() override { ++processed; }

  void wait_for_events(int timeout_ms) override {
    ++waits;
    if (script.empty()) {
      now += timeout_ms;
    } else {
      now += script.front();
      script.pop_front();
    }
  }

  std::int64_t now_ms() override { return now; }

  std::deque<std::int64_t> script;  // milliseconds each wait lasts
  int processed = 0;
  int waits = 0;
  std::int64_t now = 1000;

 private:
  SimEventPump* previous_;
};
