// The walk over the initialisation gateways: each item of "cvgw.init_list"
// is tried in turn until one hands out the password.
#include "browser/initm/blank_init.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "browser/initm/initm_errors.h"
#include "network/media/istp.h"
#include "utils/common/common_globals.h"
#include "utils/common/progress_bar.h"
#include "utils/common/sep_list.h"
#include "utils/tracelog/log_error.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"
#include "varlib/varlib_access.h"

namespace {

// Items of the gateway lists are at most this long.
constexpr std::size_t kItemSize = 128;

// The texts the terminal identifies itself with, in the order sent.
constexpr std::array<const char*, 4> kIdentity = {"terminal.itid", "terminal.serial_number", "cvbr.pin_init",
                                                  "terminal.part_number"};

struct init_vars {
  std::array<std::string, kIdentity.size()> identity;
  std::string init_list, def_ip_ports;
};

bool read_text(const char* name, std::string& out) {
  auto value = VarlibReadString(system_scope, name);
  if (!value) return false;
  out.assign(*value);
  return true;
}

bool read_vars(init_vars& vars) {
  for (std::size_t i = 0; i < kIdentity.size(); ++i)
    if (!read_text(kIdentity[i], vars.identity[i])) return false;
  return read_text("cvgw.init_list", vars.init_list) && read_text("cvgw.def_ip_ports", vars.def_ip_ports);
}

bool parse_port(std::string_view text, int* port) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || text.front() == '-' ||
      value < 1 || value > 65535)
    return false;
  *port = value;
  return true;
}

// One attempt at the gateway of item `index`: 0 once the password is
// stored; a code that ends the walk; any other code moves on.
int try_gateway(const init_vars& vars, int index, const char* ip, int port) {
  TRACE(INITM, "Try to initialize with GW %s:%d", ip, port);
  if (istp_open(0, ip, port) != 0) return INITM_ERR_CONNECT;
  char gw_ip[kItemSize + 1];
  int gw_port = 0;
  if (const int rc = get_ip_port(vars.def_ip_ports, index, gw_ip, &gw_port); rc != 0) return rc;
  // Written as texts, cast to whatever type the variables were given.
  const std::string port_text = std::to_string(gw_port);
  if (VarlibCast(system_scope, "cvgw.ip", gw_ip, TML_VAR_STRING, nullptr, 0) < 0 ||
      VarlibCast(system_scope, "cvgw.port", port_text.c_str(), TML_VAR_STRING, nullptr, 0) < 0)
    return INITM_ERR_VARS;
  for (const std::string& text : vars.identity)
    if (const int rc = do_send(text); rc != 0) return rc;
  return init_data_receive();
}

// Whether a failed attempt ends the walk: the gateway lists cannot be read
// or written, or the password is stored already.
bool ends_walk(int rc) {
  return rc == INITM_ERR_PARSE_IP || rc == INITM_ERR_NO_GATEWAY || rc == INITM_ERR_VARS ||
         rc == INITM_ERR_CONFIRM;
}

int walk(const init_vars& vars) {
  for (int index = 0;; ++index) {
    char ip[kItemSize + 1];
    int port = 0;
    if (const int rc = get_ip_port(vars.init_list, index, ip, &port); rc != 0) return rc;
    const int rc = try_gateway(vars, index, ip, port);
    if (rc == 0 || ends_walk(rc)) return rc;
    // The next gateway gets a connection of its own.
    istp_close(0);
  }
}

}  // namespace

int get_ip_port(std::string_view list, int index, std::span<char> ip, int* port) {
  char item[kItemSize + 1];
  if (sep_list_get_item(list.substr(0, std::min(list.size(), kItemSize)), index, item) != 0)
    return index == 0 ? INITM_ERR_PARSE_IP : INITM_ERR_NO_GATEWAY;
  const std::string_view text{item};
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || !parse_port(text.substr(colon + 1), port)) return INITM_ERR_PARSE_IP;
  if (ip.empty()) return INITM_ERR_PARSE_IP;
  const std::size_t n = std::min(colon, ip.size() - 1);
  text.copy(ip.data(), n);
  ip[n] = '\0';
  return 0;
}

int blank_configure() {
  progress_bar("cvbr.msg.config_updating");
  init_vars vars;
  int rc = read_vars(vars) ? walk(vars) : INITM_ERR_VARS;
  istp_close(0);
  if (rc != 0) {
    const err_descr failure{rc, __FILE__, __LINE__, 0};
    log_error(&failure, trace_module_list::INITM);
  }
  return rc;
}
