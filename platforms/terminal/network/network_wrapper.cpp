// The network wrapper's operations.
#include "platforms/terminal/network/network.h"

#include <cstring>

#include "utils/common/pw_error_codes.h"

int NetworkOpen(const network_config*, std::uint32_t* id) {
  if (id != nullptr) *id = 777;
  return 0;
}
int NetworkCheckCfg(std::uint32_t, const network_config*) { return 3; }
int NetworkClose(std::uint32_t id) { return NetworkDisconnect(id, 1); }
int NetworkSslConfig(std::uint32_t, const nt_ssl_config*) { return 0; }
int NetworkConnect(std::uint32_t, const char*, std::uint16_t, nt_predial_mode, nt_progress_fn) { return NT_ERR; }
int NetworkDisconnect(std::uint32_t, int) { return 0; }
int NetworkSend(std::uint32_t, const std::uint8_t*, std::uint32_t, nt_progress_fn) { return NT_ERR; }
int NetworkReceive(std::uint32_t, std::uint8_t*, std::uint32_t, std::uint32_t* received, nt_progress_fn) {
  if (received != nullptr) *received = 0;
  return NT_ERR;
}
nt_status NetworkGetStatus(std::uint32_t) { return NT_ST_DOWN; }
int NetworkGetResolvedHostIP(std::uint32_t, char* out) {
  std::strcpy(out, "unknown");
  return 0;
}
int NetworkGetResolvedTermIP(std::uint32_t, char* out) {
  std::strcpy(out, "unknown");
  return 0;
}
