// Result numbers shared by every family of the terminal platform's
// programming interface: non-negative status values and negative errors.
// Calls return them as 16-bit signed results.
#pragma once

#include <cstdint>

inline constexpr std::int16_t RET_OK = 0;
inline constexpr std::int16_t RET_EVENT_DETECTED = 1;
inline constexpr std::int16_t RET_RUNNING = 2;  // request accepted, result later
inline constexpr std::int16_t RET_AM_MESSAGE = 4;
inline constexpr std::int16_t RET_MORE_DATA = 8;

inline constexpr std::int16_t ERR_INTERNAL = -1;
inline constexpr std::int16_t ERR_CONFLICT = -2;
inline constexpr std::int16_t ERR_SYS_RESOURCE_PB = -4;
inline constexpr std::int16_t ERR_UNAVAILABLE = -6;
inline constexpr std::int16_t ERR_INVALID_HANDLE = -8;
inline constexpr std::int16_t ERR_UNKNOWN_CHANNEL = -10;
inline constexpr std::int16_t ERR_BUSY = -12;
inline constexpr std::int16_t ERR_INSUFFICIENT_OUT_BUFFER = -14;
inline constexpr std::int16_t ERR_NOT_OPEN = -16;
inline constexpr std::int16_t ERR_INVALID_EVENT = -20;
inline constexpr std::int16_t ERR_UNKNOWN_PERIPHERAL = -22;
inline constexpr std::int16_t ERR_INVALID_PARAMETER = -24;
inline constexpr std::int16_t ERR_PERIPHERAL = -26;
inline constexpr std::int16_t ERR_DATA_NOT_FOUND = -30;
