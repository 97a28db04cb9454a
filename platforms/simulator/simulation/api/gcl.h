// The communication layer (gcl*): records one connection configuration and
// brings the link up by calling the application's step callbacks. On the
// desktop the machine is always on a network: the callbacks run at once in
// the caller's thread, and sending and receiving through the layer do
// nothing (the browser's transports use host sockets directly).
#pragma once

#include <cstdint>

inline constexpr std::int16_t GCL_ERR_CONFIG = -14850;
inline constexpr std::int16_t GCL_ERR_NO_CONNECTION = -14857;

// Message the application posts when a link failed while up: no more
// attempts.
inline constexpr std::uint16_t GCL_MSG_STOP = 16;

inline constexpr std::uint8_t GCL_TYPE_PPP = 4;
inline constexpr std::uint8_t GCL_TYPE_PPP_COM = 5;
inline constexpr std::uint8_t GCL_TYPE_ETH = 6;
inline constexpr std::uint8_t GCL_TYPE_GPRS = 9;
inline constexpr std::uint8_t GCL_TYPE_SOCK = 11;

struct gclConfig_t;
using gclFunction_t = std::int16_t (*)(gclConfig_t* config);

struct gclFunctionList_t {
  gclFunction_t predial;
  gclFunction_t dial;
  gclFunction_t retry;
  gclFunction_t connect;
  gclFunction_t login;
  gclFunction_t error;
  gclFunction_t hangup;
  gclFunction_t send;
  gclFunction_t recv;
};

// The platform's connection record.
struct gclConfig_t {
  std::uint8_t connectionId;
  std::uint8_t connectionType;
  std::uint8_t retries;
  std::uint8_t retryCount;
  std::uint32_t connectTimeout;
  std::uint32_t retryDelay;
  std::uint32_t communicationTimeout;
  std::uint32_t loginTimeout;
  std::uint32_t extraDataLength;
  std::uint8_t* extraData;
  std::uint32_t userDataLength;
  std::uint8_t* userData;
  void* gclExtension;
  void* gclpgExtension;
  std::uint32_t comHandle;
  gclFunction_t predial, dial, retry, connect, login, error, hangup, send, recv;
  gclFunction_t apiSend, apiReceive;
};

// Media descriptions: the fields the layer and the media fill.
struct gclPPP_t {
  std::uint8_t connectionId;
  char prefix[8];
  char phoneNumber[33];
  std::uint8_t detectLine, detectDialTone, useToneDialing;
  std::uint32_t AsyncModemType, errorCorrection, dataCompression, countryCode, minBps, maxBps;
  std::uint32_t lcpFlags;
  char loginName[41];
  char password[41];
  const char* ipAddress;
  std::uint16_t tcpPort;
  const char* hostName;
  std::uint8_t retries;
  std::uint32_t connectTimeout, communicationTimeout, loginTimeout, retryDelay;
  std::uint8_t tcpNoDelay;
};

struct gclPPPCom_t {
  std::uint8_t connectionId;
  char deviceName[11];
  std::uint32_t speed;
  std::uint8_t parity, stopBits;
  std::uint32_t lcpFlags;
  char loginName[41];
  char password[41];
  const char* ipAddress;
  std::uint16_t tcpPort;
  const char* hostName;
  std::uint8_t retries;
  std::uint32_t connectTimeout, communicationTimeout, loginTimeout, retryDelay;
  std::uint8_t tcpNoDelay;
};

struct gclSock_t {
  std::uint8_t connectionId;
  const char* ipAddress;
  std::uint16_t tcpPort;
  const char* hostName;
  std::uint8_t retries;
  std::uint32_t connectTimeout, communicationTimeout, loginTimeout, retryDelay;
  std::uint8_t tcpNoDelay;
};

struct gclEth_t {
  std::uint8_t connectionId;
  std::uint8_t retries;
  std::uint32_t connectTimeout, communicationTimeout, loginTimeout, retryDelay;
};

struct gclGPRS_t {
  std::uint8_t connectionId;
  std::uint8_t retries;
  std::uint32_t connectTimeout, communicationTimeout, loginTimeout, retryDelay;
};

// Record `media` with the callbacks of `functions`, replacing any earlier
// configuration; 0.
std::int16_t gclPPPSet(const gclPPP_t* media, const gclFunctionList_t* functions, std::uint32_t userDataLength,
                       const std::uint8_t* userData);
std::int16_t gclPPPComSet(const gclPPPCom_t* media, const gclFunctionList_t* functions,
                          std::uint32_t userDataLength, const std::uint8_t* userData);
std::int16_t gclEthSet(const gclEth_t* media, const gclFunctionList_t* functions, std::uint32_t userDataLength,
                       const std::uint8_t* userData);
std::int16_t gclGPRSSet(const gclGPRS_t* media, const gclFunctionList_t* functions, std::uint32_t userDataLength,
                        const std::uint8_t* userData);
std::int16_t gclSockSet(const gclSock_t* media, const gclFunctionList_t* functions, std::uint32_t userDataLength,
                        const std::uint8_t* userData);

// Up to retries + 1 attempts of predial, dial, connect, login; after a
// failed one error and hang-up, and no more attempts once the application
// posted message 16. 0 connected, -14850 no configuration, -14857 no
// attempt connected.
std::int16_t gclStartConnection();
std::int16_t gclHangup();
std::int16_t gclStop();
std::int16_t gclReset();
std::int16_t gclTaskGetState();  // 0 idle, 2 connected
std::int16_t gclReadLastConnection(gclConfig_t* config);
std::int16_t gclPostMessage(std::uint16_t code);
std::int16_t gclClearMessages();
std::int16_t gclGetNumConnections();
bool gclTaskIsAlive();
bool gclPendingHangup();

// Members that do nothing and succeed.
std::int16_t gclId();
std::int16_t gclStart();
std::int16_t gclWaitConnection();
std::int16_t gclNULLFunction(gclConfig_t* config);
std::int16_t gclConnectRetry(gclConfig_t* config);
std::int16_t gclConnectError(gclConfig_t* config);
std::int16_t gclGetUserData();
std::int16_t gclAddConnection();
std::int16_t gclWriteLastConnection();
std::int16_t gclCurrentConfigState();
std::int16_t gclSetError(std::int16_t error);
std::int16_t gclLastError();
std::int16_t gclSend();
std::int16_t gclReceive();
std::int16_t gclDirectSend();
std::int16_t gclDirectReceive();
std::int16_t gclWaitPing();

std::int16_t gclPPPId();
std::int16_t gclPPPComId();
std::int16_t gclEthId();
std::int16_t gclGPRSId();
std::int16_t gclSockId();

// Per-medium step callbacks.
#define ZUK_GCL_MEDIUM_STEPS(M)                      \
  std::int16_t gcl##M##PreDial(gclConfig_t* config); \
  std::int16_t gcl##M##Dial(gclConfig_t* config);    \
  std::int16_t gcl##M##Connect(gclConfig_t* config); \
  std::int16_t gcl##M##HangUp(gclConfig_t* config);  \
  std::int16_t gcl##M##Send(gclConfig_t* config);    \
  std::int16_t gcl##M##Receive(gclConfig_t* config);
ZUK_GCL_MEDIUM_STEPS(PPP)
ZUK_GCL_MEDIUM_STEPS(PPPCom)
ZUK_GCL_MEDIUM_STEPS(Eth)
ZUK_GCL_MEDIUM_STEPS(GPRS)
ZUK_GCL_MEDIUM_STEPS(Sock)
#undef ZUK_GCL_MEDIUM_STEPS
