// Serial ports (com*); "COM4" carries the barcode imager.
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

inline constexpr std::int16_t COM_OVERFLOW = -5635;
inline constexpr std::int16_t COM_TIMEOUT = -5636;
inline constexpr std::int16_t COM_INTER_TIMEOUT = -5637;

// Line and protocol settings; the simulated ports take any, so their
// records stay opaque here.
using comModifParamType_t = std::uint32_t;
using comSetProtocolType_t = std::uint32_t;
struct comInit_t;
struct comProtocolCfg_t;

// What comResultGet and comReceiveMsgWait write into the caller's buffer,
// whose size counts these four bytes too.
struct _oneResult_t {
  std::int16_t status;
  std::uint16_t length;
  std::uint8_t data[1];
};
inline constexpr std::uint32_t kComResultHeader = 4;

// Handle of the one open port, 0 when none is open.
extern std::uint32_t g_com_handle;

// "COM1".."COM4" (handles 1..4); one port open at a time. Opening "COM4"
// starts the imager afresh.
std::int16_t comOpen(const char* name, std::uint32_t* pComHandle);
std::int16_t comClose(std::uint32_t comHandle);
std::int16_t comChanInit(std::uint32_t handle, comModifParamType_t paramType, comInit_t* comInit,
                         comSetProtocolType_t protocType, comProtocolCfg_t* comProtocolCfg);

// Bytes to the imager; beyond its 1024-byte buffer they are dropped.
std::int16_t comSendByte(std::uint32_t handle, std::uint8_t charac);
// Sends each byte in turn: 0, or the first failure (never RET_RUNNING).
std::int16_t comSendMsgReq(std::uint32_t handle, std::uint16_t msgLength, const std::uint8_t* msg);

// Asks for one byte of the imager's answer: RET_RUNNING.
std::int16_t comReceiveByteReq(std::uint32_t handle);
// 0 when the port's request has its answer, RET_RUNNING while waiting,
// ERR_UNAVAILABLE without a request. The imager handles what it was sent
// here.
std::int16_t comResultCheck(std::uint32_t handle, std::uint32_t event);
// The requested byte into dataOut (an _oneResult_t of maxDataOutLength
// bytes, at least 5): its status, COM_INTER_TIMEOUT when the answer had no
// byte left, COM_TIMEOUT without a byte request.
std::int16_t comResultGet(std::uint32_t handle, std::uint32_t event, std::uint32_t maxDataOutLength, void* dataOut);
// Up to maxMsgLength bytes of the answer at once, never waiting: 0 when that
// many were there, COM_INTER_TIMEOUT with fewer. The answer counts as read
// once its last byte was delivered.
std::int16_t comReceiveMsgWait(std::uint32_t handle, std::uint16_t maxMsgLength, const std::uint8_t* terminators,
                               std::uint32_t timeOut, std::uint32_t maxDataOutLength, void* dataOut);
std::int16_t comReceiveByteWait(std::uint32_t handle, std::uint32_t timeOut);

// Both empty what was sent and answered, and forget the answer; comCancel
// also drops the byte request.
std::int16_t comReceptionFlush(std::uint32_t handle);
std::int16_t comCancel(std::uint32_t handle, std::uint32_t event);
