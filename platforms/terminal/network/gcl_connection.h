// The connection manager: the wanted and the reached steps of the link as
// two bit sets, the medium, the transport of the socket object, and the key
// wait through which the user cancels with STOP.
#pragma once

#include <cstdint>

#include "platforms/terminal/network/gcl_media.h"
#include "platforms/terminal/network/ssl_transport.h"

enum connection_state : int {
  CONNECTION_ERROR = -1,
  CONNECTION_DOWN = 0,
  CONNECTION_GOING_UP = 1,
  CONNECTION_UP = 2,
  CONNECTION_CONNECTING = 3,
  CONNECTION_CONNECTED = 4,
};

// Steps of g_state and g_new_state.
inline constexpr std::uint16_t GCL_STEP_PREDIAL = 0x01;
inline constexpr std::uint16_t GCL_STEP_LINE = 0x02;
inline constexpr std::uint16_t GCL_STEP_TRANSPORT = 0x04;
inline constexpr std::uint16_t GCL_STEP_LOGIN = 0x08;
inline constexpr std::uint16_t GCL_GOING_UP = 0x10;
inline constexpr std::uint16_t GCL_GOING_DOWN = 0x20;
inline constexpr std::uint16_t GCL_ERROR = 0x40;
inline constexpr std::uint16_t GCL_PROGRESS = 0x80;
inline constexpr std::uint16_t GCL_FORCED = 0x8000;

inline constexpr std::uint32_t NETWORK_ID = 777;

// The one socket object: the transport's settings and what is open.
struct gcl_ssl_socket_obj {
  ssl_config config;
  const ssl_transport* transport = nullptr;
  int (*ssl_close)(int keep_alive) = nullptr;  // of the transport that is open
  const gclFunctionList_t* media = nullptr;
  std::uint32_t (*get_ip)(const gclConfig_t*) = nullptr;
  std::uint8_t security = 0;
};

struct GclManager {
  std::uint16_t g_state = 0;
  std::uint16_t g_new_state = 0;
  const gcl_channel_media* g_current_media = nullptr;
  gcl_saved_config g_saved_config{};
  int g_persistent_connection = 0;
  bool g_custom_connection = false;
  std::uint32_t last_disconnect_time = 0;
  network_config g_network_config{};
  gcl_network_config lib_config{};
  gcl_ssl_socket_obj g_ssl_socket;
  std::uint8_t connectionType = 0;
  bool no_sim = false;
  char g_cvgw_ip[17] = "unknown";
  char g_local_ip[17] = "unknown";
  std::int16_t last_error = 0;  // the library's last error as reported to it
  int attempts = 0;             // of the transition in progress
  // Key wait.
  int kw_running = 0;  // 1 running, -1 cancelled, 0 idle
  std::uint32_t kw_timeout = 0;  // seconds, 0 none
  std::uint64_t kw_start = 0;    // hundredths
  nt_progress_fn progress = nullptr;
  // The transports NetworkOpen chooses from; tests put doubles in place.
  const ssl_transport* tls = &matrix_ssl_transport;
  const ssl_transport* plain = &g_socket_ssl_transport;

  void reset() { *this = GclManager{}; }
};

GclManager& gcl_manager();
gcl_ssl_socket_obj* gcl_connection_get();

connection_state gcl_connection_state_get();
std::uint32_t gcl_connection_state_set(int old_state, int new_state, std::uint32_t flags, std::uint32_t timeout);
int gcl_connection_do(connection_state new_state);
int gcl_connection_wait();
int gcl_finish_transition();
int gcl_force_close();
const gcl_channel_media* gcl_cvbr_media_get();
int gcl_is_progress();
void gcl_connection_socket_retry();
const char* gcl_get_ip_resolved();
const char* gcl_get_term_ip_resolved();
void ip2str(std::uint32_t ip, char* str);
int gcl_media_ip_resolve(const char* addr, std::uint32_t* ip);

// The platform's radio level (0..31, 99 unknown) in per cent, or
// 0x7FFFFFFF when unknown.
int radio_level_percent(std::uint8_t level);

// Key wait: 0 go on, 1 cancelled (STOP), 2 timed out; negative on error.
int key_wait_start(std::uint32_t timeout);
int key_wait_progress(std::uint32_t timeout);
int key_wait_restart();
int key_wait_check(nt_progress_fn callback);
void key_wait_stop();
int media_key_wait();

// The transports NetworkOpen chooses from (nullptr: the real ones).
void gcl_set_transports(const ssl_transport* tls, const ssl_transport* plain);
