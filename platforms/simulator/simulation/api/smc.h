// Chip-card reader (smc*); its handle is 1.
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

// event 0: card removal, event 1: insertion or command. 0 when the result
// is there, RET_RUNNING while waiting, or an error.
std::int16_t smcResultCheck(std::uint32_t handle, std::uint32_t event);

// Events of the request model.
inline constexpr std::uint32_t SMC_EVENT_REMOVAL = 0;
inline constexpr std::uint32_t SMC_EVENT_INSERT_OR_COMMAND = 1;

// Command types of smcCommandReq: power on (0 or 7), power off.
inline constexpr std::uint32_t SMC_CMD_POWER_ON = 0;
inline constexpr std::uint32_t SMC_CMD_POWER_OFF = 1;
inline constexpr std::uint32_t SMC_CMD_POWER_UP = 7;

inline constexpr std::int16_t SMC_ERR_NO_ICC = -5376;
inline constexpr std::int16_t SMC_ERR_INCORRECT_COMMAND_TYPE = -5504;

// The request model over the simulated cards that the user inserts and
// takes out: a request (RET_RUNNING while waiting, 0 when already met), a
// result check, a result get (four zero bytes: success) and a cancel
// (event 0xFFFFFFFF: every request). A command completes at once. Every
// call with a handle answers ERR_INVALID_HANDLE for one that is not 1, then
// ERR_NOT_OPEN while the channel is closed.
std::int16_t smcOpen(const char* channelName, std::uint32_t* phandle);
std::int16_t smcClose(std::uint32_t handle);
std::int16_t smcInsertCardReq(std::uint32_t handle);
std::int16_t smcRemoveReq(std::uint32_t handle);
std::int16_t smcCancel(std::uint32_t handle, std::int32_t event);
std::int16_t smcDetect(std::uint32_t handle);
std::int16_t smcPowerStatus(std::uint32_t handle);
std::int16_t smcCommandReq(std::uint32_t handle, std::uint32_t type, const void* input, std::uint32_t inputLength);
std::int16_t smcResultGet(std::uint32_t handle, std::uint32_t kind, std::uint32_t resultLength, void* result);
