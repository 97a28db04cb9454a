// Magnetic stripe reader (mag*): one reader, channel "DEFAULT", handle 1.
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

// Tracks of a read request, and the data form a result is asked in (one of
// the two top bits must be set to take a result).
inline constexpr std::uint32_t MAG_ISO1 = 0x1;
inline constexpr std::uint32_t MAG_ISO2 = 0x2;
inline constexpr std::uint32_t MAG_ISO3 = 0x4;
inline constexpr std::uint32_t MAG_WANT_MASK = 0xC0000000;
inline constexpr std::uint32_t MAG_WANT_ASCII = 0xC0000000;
inline constexpr std::uint32_t MAG_WANT_BITS = 0x80000000;
inline constexpr std::uint32_t MAG_WANT_TIMES = 0x40000000;
inline constexpr std::uint32_t MAG_ALL_ISO = 0x3FFFFFFF;
inline constexpr std::uint32_t MAG_HANDLE = 1;
inline constexpr std::uint16_t MAG_TRACK_LENGTH_MAX = 128;
// A track that was not delivered, or not asked for by the read.
inline constexpr std::int16_t MAG_ERR_ISO_TRACK = -5121;

// One track alone, for a buffer of at most 283 bytes.
struct magOneResult_t {
  std::int16_t isoStatus;
  std::uint16_t isoLength;
  std::uint8_t isoTrack[128];
};
static_assert(sizeof(magOneResult_t) == 132);

// One track of a read: isoTrackNumber is the track's bit (1, 2 or 4).
struct magMultiResult_t {
  std::uint32_t handle;
  std::uint32_t isoTrackNumber;
  std::int16_t isoStatus;
  std::uint16_t isoLength;
  std::uint8_t isoTrack[128];
};
static_assert(sizeof(magMultiResult_t) == 140);

// The tracks asked for, in track order; bytes 1 to 3 are padding the reader
// never writes.
struct magTripleResult_t {
  std::uint8_t numberOfResults;
  magMultiResult_t results[3];
};
static_assert(sizeof(magTripleResult_t) == 424);

// 0 when a card was swiped for the armed read, RET_RUNNING while waiting,
// ERR_UNAVAILABLE with no read armed, or an error.
std::int16_t magResultCheck(std::uint32_t handle);

std::int16_t magOpen(const char* channelName, std::uint32_t* phandle);
std::int16_t magClose(std::uint32_t handle);
// Arms a read of the tracks asked for; RET_RUNNING.
std::int16_t magReadReq(std::uint32_t handle, std::uint32_t tracks);
// Copies the swiped tracks: the single-track form (magOneResult_t) into a
// buffer of up to 283 bytes, the multi-track form (magTripleResult_t) into a
// larger one. tracks is taken as the request word's 32 bits.
std::int16_t magResultGet(std::uint32_t handle, std::int32_t tracks, std::uint32_t resultLength, void* result);
// Disarms the read and forgets the swiped tracks.
std::int16_t magCancel(std::uint32_t handle);
