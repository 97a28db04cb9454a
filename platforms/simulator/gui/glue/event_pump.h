// How the glue waits for and handles window events. The default pump only
// sleeps, as nothing else can happen without windows; the windows install
// the toolkit's pump, and tests their own to run the waits on a virtual clock.
#pragma once

#include <cstdint>

class SimEventPump {
 public:
  virtual ~SimEventPump() = default;

  // Handles what is pending, without waiting.
  virtual void process_pending() = 0;

  // Handles events, blocking until at least one has come; an event is due
  // after timeout_ms at the latest.
  virtual void wait_for_events(int timeout_ms) = 0;

  // Milliseconds on a monotonic clock.
  virtual std::int64_t now_ms() = 0;
};

// The pump in force.
SimEventPump& sim_event_pump();

// Installs pump (null restores the default) and returns the one it replaced
// (null when that was the default).
SimEventPump* sim_set_event_pump(SimEventPump* pump);
