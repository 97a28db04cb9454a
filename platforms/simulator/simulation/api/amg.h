// Inter-application messages (amg*).
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

inline constexpr std::int16_t AMG_ERR_SYSTEM = -4354;
inline constexpr std::int16_t AMG_ERR_REC_TIMEOUT = -4355;
inline constexpr std::int16_t AMG_ERR_REC_NOMSG = -4356;
inline constexpr std::int16_t AMG_ERR_MEMORY_SPACE = -4362;

// The receive time-out that waits as long as it takes.
inline constexpr std::int32_t AMG_INFINITE = -1;

inline constexpr std::uint32_t AMG_MSG_SIZE = 512;

struct amgMsg_t {
  std::uint16_t receiverPid;
  std::uint32_t callerTaskId;
  std::uint32_t msgType;
  std::uint32_t msgLength;  // bytes used in msg
  std::uint8_t msg[AMG_MSG_SIZE];
};

// One software component of the terminal.
struct contentInfo_t {
  std::uint16_t type;
  char fileName[13];
  std::uint16_t codeFileNumber;
};

// Sends msg to the application of that name / to the task: 0, AMG_ERR_SYSTEM
// when the message does not decode or no service runs, ERR_INVALID_PARAMETER
// for a null msg.
std::int16_t amgSend(const char* destinationApplicationName, const amgMsg_t* msg);
std::int16_t amgSendId(std::int32_t taskId, const amgMsg_t* msg);

// Takes the next message into msg: 0, AMG_ERR_REC_NOMSG (none, time-out 0),
// AMG_ERR_REC_TIMEOUT (none in time), AMG_ERR_SYSTEM (none with AMG_INFINITE,
// a bad time-out or msg, or a message that cannot be built).
std::int16_t amgReceive(std::int32_t timeOut, amgMsg_t* msg);

// 0 when a message is queued for the current screen, 2 when none; the
// handle is not used.
std::int16_t amgCheckQueue(std::uint32_t handle);

// Describes the terminal's software in up to maxSoft entries: the number
// written, or AMG_ERR_MEMORY_SPACE.
std::int16_t amgGetContent(contentInfo_t* contentInfo, std::uint16_t maxSoft);

// The kernel's command trace is written into buffers the caller registers
// (its data name a buffer by handle). 0 and a non-zero handle;
// ERR_INVALID_PARAMETER for a null buffer or size 0; ERR_SYS_RESOURCE_PB
// when four are held.
std::int16_t amgEmvDebugBufferRegister(std::uint8_t* buffer, std::uint16_t size, std::uint32_t* handle);
// Forgets the buffer (a trace writing into it stops): 0, or
// ERR_INVALID_HANDLE for a handle not registered.
std::int16_t amgEmvDebugBufferUnregister(std::uint32_t handle);
