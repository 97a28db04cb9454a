// The members of the communication layer that have nothing to do on the
// desktop: they succeed.
#include "platforms/simulator/simulation/api/gcl.h"

std::int16_t gclId() { return 0; }
std::int16_t gclStart() { return 0; }
std::int16_t gclWaitConnection() { return 0; }
// Takes the config like any connection step, so as a callback it counts as a step that succeeds.
std::int16_t gclNULLFunction(gclConfig_t*) { return 0; }
std::int16_t gclConnectRetry(gclConfig_t*) { return 0; }
std::int16_t gclConnectError(gclConfig_t*) { return 0; }
std::int16_t gclGetUserData() { return 0; }
std::int16_t gclAddConnection() { return 0; }
std::int16_t gclWriteLastConnection() { return 0; }
std::int16_t gclCurrentConfigState() { return 0; }
// The value is dropped and gclLastError answers 0 regardless; neither touches the message slot
// that gclPostMessage fills.
std::int16_t gclSetError(std::int16_t) { return 0; }
std::int16_t gclLastError() { return 0; }
std::int16_t gclSend() { return 0; }
std::int16_t gclReceive() { return 0; }
std::int16_t gclDirectSend() { return 0; }
std::int16_t gclDirectReceive() { return 0; }
std::int16_t gclWaitPing() { return 0; }

std::int16_t gclPPPId() { return 0; }
std::int16_t gclPPPComId() { return 0; }
std::int16_t gclEthId() { return 0; }
std::int16_t gclGPRSId() { return 0; }
std::int16_t gclSockId() { return 0; }

// Pastes the medium's name into six functions, for example gclPPPDial and gclPPPHangUp. With these
// as its callbacks gclStartConnection succeeds on the first attempt, since each step returns 0.
#define ZUK_GCL_MEDIUM_NOOPS(M)                                \
  std::int16_t gcl##M##PreDial(gclConfig_t*) { return 0; }     \
  std::int16_t gcl##M##Dial(gclConfig_t*) { return 0; }        \
  std::int16_t gcl##M##Connect(gclConfig_t*) { return 0; }     \
  std::int16_t gcl##M##HangUp(gclConfig_t*) { return 0; }      \
  std::int16_t gcl##M##Send(gclConfig_t*) { return 0; }        \
  std::int16_t gcl##M##Receive(gclConfig_t*) { return 0; }
// The names must match the declarations in the API header, so a new medium needs its line here as
// well as its own Id function above.
ZUK_GCL_MEDIUM_NOOPS(PPP)
ZUK_GCL_MEDIUM_NOOPS(PPPCom)
ZUK_GCL_MEDIUM_NOOPS(Eth)
ZUK_GCL_MEDIUM_NOOPS(GPRS)
ZUK_GCL_MEDIUM_NOOPS(Sock)
#undef ZUK_GCL_MEDIUM_NOOPS
