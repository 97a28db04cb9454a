// When an input event happened, on the steady clock that the simulated
// keyboard keeps. The window system stamps its events in milliseconds from
// an origin it does not give; an event reaches us no sooner than it
// happened, so the least gap seen between arrival and stamp is the best
// bound on the origin, never placing a press later than it was.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

class PressClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;

  // The time of an event stamped `stamp` that arrives `now`. A stamp of 0
  // (an event made up by a program) or one that would place the event
  // implausibly far back (the window system's clock restarted or wrapped)
  // gives `now`.
  time_point pressed_at(std::uint64_t stamp, time_point now);

  // The longest a window system is taken to hold an event back.
  static constexpr std::chrono::seconds kMaxLag{10};

 private:
  std::optional<std::chrono::steady_clock::duration> origin_;  // arrival less stamp, at its least
};
