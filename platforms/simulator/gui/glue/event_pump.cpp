/*
 * Keeps the one pump that waits go through: an installed pump if there is one, otherwise a
 * fallback that merely sleeps. The choice is made at each call, so a swap takes effect at the next
 * lookup.
 */
#include "platforms/simulator/gui/glue/event_pump.h"

#include <chrono>
#include <thread>

#include "utils/common/module_state.h"

namespace {

// Without windows nothing can arrive but the end of a wait.
class HeadlessPump final : public SimEventPump {
 public:
  void process_pending() override {}

  void wait_for_events(int timeout_ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
  }

  std::int64_t now_ms() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

HeadlessPump headless_pump;
SimEventPump* installed_pump = nullptr;

const zuk::StateReset reset_pump{"sim_event_pump", [] { installed_pump = nullptr; }};

}  // namespace

SimEventPump& sim_event_pump() { return installed_pump != nullptr ? *installed_pump : headless_pump; }

// The pump is not owned here; passing the returned pointer back, even null, undoes the swap.
SimEventPump* sim_set_event_pump(SimEventPump* pump) {
  SimEventPump* previous = installed_pump;
  installed_pump = pump;
  return previous;
}
