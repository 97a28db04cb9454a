// Terminal-manager services (gma*, smfComm*): plug-in messages, radio and
// battery inquiries, software update. On the desktop they give fixed answers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

inline constexpr std::int16_t GMA_PG_MSG_INTERNAL_ERROR = -3;
inline constexpr std::int16_t GMA_PG_MSG_TIMEOUT = -4;

// Plug-in messages: the name request and its reply, the connection start
// and its reply.
inline constexpr std::uint32_t GMA_PG_NAME_REQUEST = 2000;
inline constexpr std::uint32_t GMA_PG_NAME_REPLY = 2001;
inline constexpr std::uint32_t GMA_START_CONNECT_REQUEST = 2002;
inline constexpr std::uint32_t GMA_START_CONNECT_REPLY = 2003;

// Header of every plug-in message; on the wire 8 bytes, little-endian.
struct gmaStructHeader_t {
  std::uint32_t id;
  std::uint16_t length;
  std::uint8_t logicalApp;
  std::uint8_t rfu;
};
inline constexpr std::size_t GMA_STRUCT_HEADER_SIZE = 8;
static_assert(sizeof(gmaStructHeader_t) == GMA_STRUCT_HEADER_SIZE);

// Sizes of the two replies on the wire.
inline constexpr std::size_t GEN_PLUGIN_COMM_PG_NAME_SIZE = 28;       // header, status, name[19]
inline constexpr std::size_t GMA_MSG_START_CONNECT_REPLY_SIZE = 12;   // header, status u32

struct smfCommConfigSMF_t {
  std::uint8_t CallInfo[4];
  std::uint8_t Reason;
  std::uint8_t Retries;
};

std::int16_t gmaMsgEmvAid(void* message);
std::int16_t gmaMsgAddEmvAidDel(void* message);
std::int16_t gmaPgMsgOpenComm(const char* pluginName, std::uint32_t* handle);
std::int16_t gmaPgMsgCloseComm(std::uint32_t handle);
// Fills a header: length 4 for message 2000, else 8 (strLength is not used).
std::int16_t gmaMsgGenerateHeader(gmaStructHeader_t* header, std::uint32_t strType, std::uint16_t strLength);
// One request may be pending; its identifier is the little-endian id of the
// message's header.
std::int16_t gmaPgMsgSendMsg(std::uint32_t handle, const std::uint8_t* data, std::uint16_t length);
// Points buff at the reply to the pending request and clears it.
std::int16_t gmaPgMsgReceiveMsg(std::uint32_t* handle, std::uint8_t** buff, std::uint16_t* length,
                                std::uint32_t timeout);
std::int16_t gmaInqPorBattLevel(std::uint8_t* level);
std::int16_t gmaInqGsmSignLevel(std::uint8_t* rssi, std::uint8_t* gprsStatus);
std::int16_t gmaInqGsmSignUpdate();
std::int16_t gmaInqGsmLastErrors(std::int16_t* gprsError, std::int16_t* gsmError);

int smfCommStart(std::uint32_t mode);
int smfCommConfigSMF(smfCommConfigSMF_t* config);
