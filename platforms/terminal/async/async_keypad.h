// The keypad channel as the network's key wait uses it. The channel
// machinery of the asynchronous peripherals is not part of the browser yet;
// until then the keypad has no key waiting and a wait reports its time-out.
#pragma once

#include <cstdint>

inline constexpr int KEY_STOP = 137;
inline constexpr std::uint32_t ASYNC_RES_WAIT_TIMEOUT = 5;

// Opens the keypad channel; 0, or negative when there is none.
int AsyncKeypadOpen();
// The browser code of a key waiting on the keypad, or 0; never waits.
int AsyncKeypadPoll();
void AsyncKeypadClose();

// Waits up to `timeout` ticks for the keypad or a connection event: 2 |
// channels << 8 on an event, 5 on time-out, negative on a platform error.
std::int32_t AsyncKeypadResWait(std::uint32_t timeout);

// Tests put a key on the keypad.
void async_keypad_test_press(int key);
