// Magnetic stripe reader (mag*); its handle is 1.
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

// 0 when a card was swiped for the armed read, RET_RUNNING while waiting,
// or an error.
std::int16_t magResultCheck(std::uint32_t handle);

// One track of a read: isoTrackNumber is the track's bit (1, 2 or 4).
struct magMultiResult_t {
  std::uint32_t handle;
  std::uint32_t isoTrackNumber;
  std::int16_t isoStatus;
  std::uint16_t isoLength;
  std::uint8_t isoTrack[128];
};
static_assert(sizeof(magMultiResult_t) == 140);

struct magTripleResult_t {
  std::uint32_t numberOfResults;
  magMultiResult_t results[3];
};
static_assert(sizeof(magTripleResult_t) == 424);

// The reader has no card to read yet: a read request stays pending and its
// result is never there (RET_RUNNING).
std::int16_t magOpen(const char* channelName, std::uint32_t* phandle);
std::int16_t magClose(std::uint32_t handle);
std::int16_t magReadReq(std::uint32_t handle, std::uint32_t tracks);
std::int16_t magResultGet(std::uint32_t handle, std::int32_t event, std::uint32_t resultLength, void* result);
std::int16_t magCancel(std::uint32_t handle);
