// Which presses of a keyboard key only repeat a key held down. The keys
// stand for a terminal's keypad, which has no auto-repeat: a key held down
// is one press, and a key let go and pressed again is a new one, however
// quickly.
#pragma once

#include <cstdint>
#include <vector>

class KeyRepeats {
 public:
  // presses_only: the window system repeats a held key by presses alone,
  // with no release between them (X11 told so), and sends every release:
  // a press of a key already down is a repeat, and the toolkit's repeat
  // flag, a guess from a release and a press close together, is wrong both
  // ways there and goes unread. Otherwise the flag is all there is.
  explicit KeyRepeats(bool presses_only) : presses_only_(presses_only) {}

  // Whether a press of `key` (a scan code) repeats a key held down.
  // flagged: the toolkit took it for a repeat.
  bool pressed(std::uint32_t key, bool flagged);
  void released(std::uint32_t key);

  // The keyboard went to another program, which gets the releases.
  void forget() { down_.clear(); }

 private:
  bool presses_only_;
  std::vector<std::uint32_t> down_;
};
