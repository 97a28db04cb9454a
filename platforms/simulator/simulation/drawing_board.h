// The signature drawing board as the touch input sees it: it is offered
// every touch sample first and queues its own results.
#pragma once

#include <cstdint>

// A result of the board; 14 bytes in the caller's buffer (little-endian).
struct hmiTouchDrawBdResult_t {
  std::int16_t status;
  std::uint16_t length;     // 10
  std::uint16_t eventType;  // HMI_TOUCH_EV_DB_START 2, _END 3, _OUT_OF_BUF 4
  std::uint32_t boxId;
  std::uint32_t captureSize;  // 4 bytes a sample recorded
};

// True when the board took the sample (press: 1 pressed, 2 moved, 0 released).
bool drawingBoardProcess(int chanId, std::int16_t x, std::int16_t y, int press);
bool drawingBoardHasResult(int chanId);
// Copies out and removes the oldest result; false when none is queued.
bool drawingBoardTakeResult(hmiTouchDrawBdResult_t* result);
// Drops the board's samples and results.
void flushDrawingBoardBuffer(std::uint32_t handle);
