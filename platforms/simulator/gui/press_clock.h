// When an input event happened, on the steady clock that the simulated
// keyboard keeps. The window system stamps its events in milliseconds of a
// clock of its own, whose origin it does not give, which may run slower or
// faster than ours and may step (a remote display). An event reaches us no
// sooner than it happened, so an event's gap between arrival and stamp is
// the origin plus its delay: an event placed by the least gap of the recent
// events is placed no earlier than it happened while the window system's
// clock keeps its pace, and late by the least delay among them.
//
// A press placed too early drops a key typed on a screen just drawn; one
// placed too late lets a key typed for the screen before answer the new
// one. Only recent events set the origin, so that a clock that runs slow or
// steps back misplaces presses early by no more than it drifted over the
// window, or by its step until the events before the step leave the window
// (at once when a stamp goes back past the last one); a clock that runs
// fast or steps forward is followed at its first event.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>

class PressClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;

  // The time of an event stamped `stamp` that arrives `now`, each event
  // given in the order it arrives. A stamp of 0 (an event made up by a
  // program) or one that would place the event implausibly far back gives
  // `now`: the key counts as pressed when it is handed on.
  time_point pressed_at(std::uint64_t stamp, time_point now);

  // The longest a window system is taken to hold an event back, and so how
  // long an event's gap is kept to place those after it.
  static constexpr std::chrono::seconds kMaxLag{10};

 private:
  struct Sample {
    time_point arrived;
    std::chrono::steady_clock::duration gap;  // arrival less stamp
  };
  // The events of the last kMaxLag whose gap no later one undercuts, the
  // least first.
  std::deque<Sample> least_;
  std::uint64_t last_stamp_ = 0;
};
