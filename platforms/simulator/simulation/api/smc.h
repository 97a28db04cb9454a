// Chip-card reader (smc*); its handle is 1.
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

// event 0: card removal, event 1: insertion or command. 0 when the result
// is there, RET_RUNNING while waiting, or an error.
std::int16_t smcResultCheck(std::uint32_t handle, std::uint32_t event);

// Command types of smcCommandReq.
inline constexpr std::uint32_t SMC_CMD_POWER_OFF = 1;
inline constexpr std::uint32_t SMC_CMD_POWER_UP = 7;

// The reader never has a card yet: an insertion request stays pending,
// detection answers ERR_UNAVAILABLE, the power status 1 (off), commands are
// refused and results are never there (RET_RUNNING); a removal is done at
// once.
std::int16_t smcOpen(const char* channelName, std::uint32_t* phandle);
std::int16_t smcClose(std::uint32_t handle);
std::int16_t smcInsertCardReq(std::uint32_t handle);
std::int16_t smcRemoveReq(std::uint32_t handle);
std::int16_t smcCancel(std::uint32_t handle, std::int32_t event);
std::int16_t smcDetect(std::uint32_t handle);
std::int16_t smcPowerStatus(std::uint32_t handle);
std::int16_t smcCommandReq(std::uint32_t handle, std::uint32_t type, const void* input, std::uint32_t inputLength);
std::int16_t smcResultGet(std::uint32_t handle, std::uint32_t kind, std::uint32_t resultLength, void* result);
