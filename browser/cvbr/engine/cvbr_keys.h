// Keys of the terminal keyboard as the engine handles them, and the
// engine's fixed arguments to the peripheral wait and the gateway.
#pragma once

#include <cstdint>

inline constexpr int CVBR_KEY_DOWN = 0x81;
inline constexpr int CVBR_KEY_UP = 0x82;
inline constexpr int CVBR_KEY_LEFT = 0x83;
inline constexpr int CVBR_KEY_RIGHT = 0x84;
inline constexpr int CVBR_KEY_MENU = 0x86;
inline constexpr int CVBR_KEY_FEED = 0x87;
inline constexpr int CVBR_KEY_STOP = 0x88;
inline constexpr int CVBR_KEY_CLEAR = 0x89;
inline constexpr int CVBR_KEY_ENTER = 0x8A;
// A time-out without a key; as a key to wait for: any key.
inline constexpr int CVBR_KEY_TIMEOUT = 255;

// The peripheral wait's time-out for no limit.
inline constexpr uint32_t CVBR_WAIT_NO_LIMIT = 0;

// A gateway connection that sends every pending update.
inline constexpr int CVBR_CONNECT_ALL = 7;
