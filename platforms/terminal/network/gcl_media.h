// The four media (none, modem, serial line, socket) through which the
// connection manager fills, compares and keeps the communication layer's
// configuration, and the exchange with the communication plug-in that the
// socket medium makes before it dials.
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/gcl.h"
#include "platforms/terminal/network/network.h"

struct gcl_network_config {
  union {
    gclPPP_t ppp;
    gclPPPCom_t com;
    gclSock_t sock;
    gclEth_t eth;
    gclGPRS_t gprs;
  } cfg;
  std::uint32_t conn_to;  // the whole time allowed for bringing the link up
};

// What the connection manager keeps of the installed configuration.
union gcl_saved_config {
  struct {
    char name[11];
    std::uint32_t speed;
    char login[41];
    char password[41];
    std::uint32_t retries;
    std::uint32_t connection_to;
  } _com;
  struct {
    std::uint32_t modulation, err_correciton, compression, min_bps, max_bps;
    char phone[33];
    char login[41];
    char password[41];
    std::uint32_t retries;
    std::uint32_t connection_to;
  } _modem;
  struct {
    std::uint32_t retries;
    std::uint32_t connection_to;
  } _socket;
  std::uint8_t raw[156];
};

struct gcl_channel_media {
  std::int16_t (*install_cbs)(const gcl_network_config* cfg, const gclFunctionList_t* functions,
                              std::uint32_t user_data_length, const std::uint8_t* user_data);
  int (*cfg_load)(gcl_network_config* cfg);
  int (*cfg_compare)(const gcl_saved_config* saved, const gcl_network_config* cfg);  // 0 same, 1 different
  int (*cfg_copy)(gcl_saved_config* saved, const gcl_network_config* cfg);
  std::uint32_t (*get_ip)(const gclConfig_t* connection);  // network order, 0 unknown
  const gclFunctionList_t* (*get_media)();
};

extern const gcl_channel_media g_gcl_none_media;
extern const gcl_channel_media g_gcl_modem_media;
extern const gcl_channel_media g_gcl_com_media;
extern const gcl_channel_media g_gcl_socket_media;

// The browser's configuration that the media load from (the connection
// manager's g_network_config).
const network_config& gcl_browser_network_config();

std::int16_t socket_predial(gclConfig_t* cfg);
std::int16_t socket_hangup(gclConfig_t* cfg);

// Plug-in exchange: 0, -34620 configuration error, -34621 plug-in failed,
// -34622 plug-in not found.
int gcl_pg_name_get(char* name);
int gcl_pg_request_send(const char* pg_name, std::uint32_t action, std::uint32_t timeout);
int gcl_pg_connect(std::uint32_t timeout);
int gcl_pg_disconnect(std::uint32_t timeout);

// The plug-in message channel; tests put a double in place.
struct PgChannelOps {
  std::int16_t (*open)(const char* plugin, std::uint32_t* handle);
  std::int16_t (*close)(std::uint32_t handle);
  std::int16_t (*send)(std::uint32_t handle, const std::uint8_t* data, std::uint16_t length);
  std::int16_t (*receive)(std::uint32_t* handle, std::uint8_t** buff, std::uint16_t* length, std::uint32_t timeout);
};
// nullptr: the platform's; returns the previous one.
const PgChannelOps* gcl_pg_set_channel(const PgChannelOps* ops);
