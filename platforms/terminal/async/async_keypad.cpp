/*
 * Keeps a single key code for the network's key wait: a press overwrites an unread one, a wait
 * reports it without taking it, and a poll returns it and empties the slot.
 */
#include "platforms/terminal/async/async_keypad.h"

#include "utils/common/module_state.h"

namespace {

struct KeypadSlot {
  int pending = 0;  // a key pressed and not yet read
  void reset() { *this = KeypadSlot{}; }
};

KeypadSlot& keypad_slot() {
  static KeypadSlot slot;
  return slot;
}

const zuk::StateReset reset_keypad_slot{"async_keypad", [] { keypad_slot().reset(); }};

}  // namespace

int AsyncKeypadOpen() { return 0; }

int AsyncKeypadPoll() {
  const int key = keypad_slot().pending;
  keypad_slot().pending = 0;
  return key;
}

void AsyncKeypadClose() {}

std::int32_t AsyncKeypadResWait(std::uint32_t) {
  // A pending key gives 2 | 256 = 258; otherwise the time-out is reported at once.
  return keypad_slot().pending != 0 ? 2 | (1 << 8) : static_cast<std::int32_t>(ASYNC_RES_WAIT_TIMEOUT);
}

void async_keypad_test_press(int key) { keypad_slot().pending = key; }
