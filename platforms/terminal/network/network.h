// The network wrapper: the browser's gateway link opens, connects, sends,
// receives and closes through these operations; underneath, the platform's
// connection library brings the link up and down step by step.
#pragma once

#include <cstdint>

enum nt_status : int {
  NT_ST_ERROR = 0,
  NT_ST_DOWN = 1,
  NT_ST_GOING_UP = 2,
  NT_ST_UP = 3,
  NT_ST_CONNECTING = 4,
  NT_ST_CONNECTED = 5,
  NT_ST_SOCKET_INVALID = 6,
};

enum nt_predial_mode : int { NT_PDIAL_NO = 0, NT_PDIAL_UP = 1, NT_PDIAL_SOCKETS = 2 };

enum net_persistent : int { NT_PERSIS_NO = 0, NT_PERSIS_UP = 1, NT_PERSIS_SOCKETS = 2 };

enum ip_media_type : int { MEDIA_COM = 0, MEDIA_MODEM = 1, MEDIA_SOCKET = 2, MEDIA_GPRS = 3 };

// Indexes of the settings tables (net_media_tables.h).
using nt_auth_type = int;

inline constexpr int NT_TEXT_64 = 65;

struct nt_modem_config {
  int mdm;
  int errcorr;
  int cmprs;
  int min_speed;  // bps_arr indexes
  int max_speed;
  int dial_mode;
  char country_code[NT_TEXT_64];
  char phone[33];
};

struct nt_com_config {
  char name[17];
  int speed;  // com_speed_arr index
};

struct nt_gprs_config {
  char apn[NT_TEXT_64];
  char login[NT_TEXT_64];
  char password[NT_TEXT_64];
  char pin[17];
};

// The browser's network configuration. Compared byte for byte: always zero
// it before filling it.
struct network_config {
  net_persistent persis;
  std::uint8_t ssl;  // bit 0: TLS transport, else the plain socket
  std::uint32_t retries;
  std::uint32_t conn_timeout;  // hundredths of a second
  std::uint32_t comm_timeout;
  std::uint32_t login_timeout;
  std::uint32_t retry_delay;
  char login[NT_TEXT_64];
  char passwd[NT_TEXT_64];
  nt_auth_type auth;
  ip_media_type type;
  union {
    nt_modem_config mdm;
    nt_com_config com;
    nt_gprs_config gprs;
  } transport;
};

// TLS settings; the texts stay the caller's until the call returns.
struct nt_ssl_config {
  std::uint8_t host_cert_strict;
  const char* ca_cert;
  std::uint32_t ca_cert_len;
  const char* term_cert;
  std::uint32_t term_cert_len;
  const char* pkey;
  std::uint32_t pkey_len;
  const char* pswd;
  const std::uint8_t* digest;  // the login digest frame, or null
  std::uint32_t digest_len;
  std::uint32_t timeout;  // seconds
};

// Called between the steps of a long operation, to move the progress bar.
using nt_progress_fn = void (*)();

int NetworkOpen(const network_config* cfg, std::uint32_t* id);
int NetworkCheckCfg(std::uint32_t id, const network_config* cfg);
int NetworkClose(std::uint32_t id);
int NetworkSslConfig(std::uint32_t id, const nt_ssl_config* cfg);
int NetworkConnect(std::uint32_t id, const char* ip, std::uint16_t port, nt_predial_mode pdial,
                   nt_progress_fn progress);
int NetworkDisconnect(std::uint32_t id, int strict);
// 0 or a negative code; `size` bytes go out.
int NetworkSend(std::uint32_t id, const std::uint8_t* data, std::uint32_t size, nt_progress_fn progress);
// 0 or a negative code; `*received` bytes were read into `buffer`.
int NetworkReceive(std::uint32_t id, std::uint8_t* buffer, std::uint32_t size, std::uint32_t* received,
                   nt_progress_fn progress);
nt_status NetworkGetStatus(std::uint32_t id);
// Copy the dotted address (at most 16 characters and NUL) into `out`; 0.
int NetworkGetResolvedHostIP(std::uint32_t id, char* out);
int NetworkGetResolvedTermIP(std::uint32_t id, char* out);

// The radio level in per cent, or 0x7FFFFFFF when it is not known.
int NetworkRadioStrength();

std::uint32_t NetworkHton32(std::uint32_t v);
std::uint16_t NetworkHton16(std::uint16_t v);
std::uint32_t NetworkNtoh32(std::uint32_t v);
std::uint16_t NetworkNtoh16(std::uint16_t v);
