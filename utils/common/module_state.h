// Every module's RAM state is reachable from one place, so that a test can
// power-cycle the terminal: RAM forgotten, the simulated disk kept.
//
// A module keeps its state in one object (or, where names are fixed from
// outside, in its named globals) and registers how to reset it:
//
//   const zuk::StateReset reset_foo{"foo", [] { foo_state().reset(); }};
//
// in the file that defines the state, so the registration is linked exactly
// when the state is.
#pragma once

namespace zuk {

class StateReset {
 public:
  StateReset(const char* name, void (*reset)());
  StateReset(const StateReset&) = delete;
  StateReset& operator=(const StateReset&) = delete;

 private:
  const char* name_;
  void (*reset_)();
  const StateReset* next_;
  friend void reset_all_state();
};

// Resets every registered module's state and puts every entry back to its
// fallback. Resets are independent of each other: their order is that of
// static initialisation, which the link decides.
void reset_all_state();

}  // namespace zuk
