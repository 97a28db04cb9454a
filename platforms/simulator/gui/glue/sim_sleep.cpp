#include <algorithm>
#include <climits>
#include <cstdint>

#include "platforms/simulator/gui/glue/event_pump.h"
#include "platforms/simulator/gui/glue/sim_glue.h"

void sim_process_events() { sim_event_pump().process_pending(); }

int sim_sleep(int t) {
  // 64-bit milliseconds: the longest timer delay in ticks does not fit in
  // an int once multiplied by 10.
  std::int64_t left = std::int64_t{t} * 10;
  if (left > 0) {
    SimEventPump& pump = sim_event_pump();
    // A monotonic clock, so that a step of the wall clock cannot turn one
    // sleep into millions of ticks or end it early.
    std::int64_t before = pump.now_ms();
    while (left > 0) {
      pump.wait_for_events(static_cast<int>(std::min<std::int64_t>(left, INT_MAX)));
      const std::int64_t now = pump.now_ms();
      left -= now - before;
      before = now;
    }
  }
  // left <= 0 here; division truncates toward zero, so an overshoot of up to
  // 18 ms still counts as t ticks.
  const std::int64_t slept = t - (left + 9) / 10;
  return static_cast<int>(std::min<std::int64_t>(slept, INT_MAX));
}
