// The medium objects: loading, comparing and keeping configurations.
#include "platforms/terminal/network/gcl_media.h"

#include <cstdio>
#include <cstring>

#include "platforms/terminal/network/net_media_tables.h"

namespace {

// At most N - 1 characters of `text` (which need not be terminated within
// them), the rest of `out` zero.
template <std::size_t N>
void copy_text(char (&out)[N], const char* text) {
  // The zeroing comes first, so a null text leaves an empty string, and the last byte stays a
  // terminator even when N - 1 characters are copied.
  std::memset(out, 0, N);
  if (text != nullptr) std::memcpy(out, text, strnlen(text, N - 1));
}

// Retries come on top of the first attempt: 2 retries with a time-out of 3000 allow (2 + 1) * 3000
// = 9000 in all.
std::uint32_t conn_to_of(const network_config& nc) { return (nc.retries + 1) * nc.conn_timeout; }

// The common part of the modem, serial and socket records.
template <typename Rec>
void load_common(Rec& r, const network_config& nc) {
  // Rec can be any record with these field names. The peer's address, host name and port stay
  // unset, as the browser's configuration supplies only retries and time-outs here.
  r.connectionId = 1;
  r.ipAddress = nullptr;
  r.tcpPort = 0;
  r.hostName = nullptr;
  r.retries = static_cast<std::uint8_t>(nc.retries);
  r.connectTimeout = nc.conn_timeout;
  r.communicationTimeout = nc.comm_timeout;
  r.loginTimeout = nc.login_timeout;
  // Stays zero for the serial line and the socket; modem_cfg_load overwrites it after this call.
  r.retryDelay = 0;
  r.tcpNoDelay = 0;
}

std::uint32_t bps_tuning_of(int index) {
  // The tuning table is searched by text, so the index becomes a speed and the speed its decimal
  // digits. Sixteen bytes hold any 32-bit int, which needs at most 11 characters and the
  // terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(bps2int(index)));
  return tuning_value_get(text, bps_tuning);
}

int none_cfg_load(gcl_network_config* cfg) {
  // The union is left as it was: this medium's compare, copy and setup functions never read it.
  cfg->conn_to = 0;
  return 0;
}

int modem_cfg_load(gcl_network_config* cfg) {
  const network_config& nc = gcl_browser_network_config();
  const nt_modem_config& m = nc.transport.mdm;
  // The media share one union, so all of it is cleared before filling; otherwise bytes of a record
  // loaded earlier for another medium would show through in fields not set below.
  std::memset(&cfg->cfg, 0, sizeof cfg->cfg);
  gclPPP_t& p = cfg->cfg.ppp;
  load_common(p, nc);
  copy_text(p.prefix, "");
  copy_text(p.phoneNumber, m.phone);
  p.detectLine = 1;
  p.detectDialTone = 1;
  // Each browser setting is turned into its name, and the name is looked up in a tuning table that
  // gives the value for the communication layer.
  p.useToneDialing = static_cast<std::uint8_t>(tuning_value_get(dial2str(m.dial_mode), dial_tuning));
  p.AsyncModemType = tuning_value_get(mdm2str(m.mdm), modulation_tuning);
  p.errorCorrection = tuning_value_get(errcorr2str(m.errcorr), errcorr_tuning);
  p.dataCompression = tuning_value_get(cmprs2str(m.cmprs), compression_tuning);
  p.countryCode = tuning_value_get(m.country_code, country_tuning);
  p.minBps = bps_tuning_of(m.min_speed);
  p.maxBps = bps_tuning_of(m.max_speed);
  p.lcpFlags = tuning_value_get(auth2str(nc.auth), auth_tuning);
  copy_text(p.loginName, nc.login);
  copy_text(p.password, nc.passwd);
  // Must follow load_common, which sets this field to zero.
  p.retryDelay = nc.retry_delay;
  cfg->conn_to = conn_to_of(nc);
  return 0;
}

int com_cfg_load(gcl_network_config* cfg) {
  const network_config& nc = gcl_browser_network_config();
  std::memset(&cfg->cfg, 0, sizeof cfg->cfg);
  gclPPPCom_t& c = cfg->cfg.com;
  load_common(c, nc);
  copy_text(c.deviceName, nc.transport.com.name);
  c.speed = static_cast<std::uint32_t>(com_speed_get(comspeed2int(nc.transport.com.speed)));
  // Parity, stop bits and the LCP flags are fixed here, not taken from the browser's
  // configuration, so com_cfg_compare has no need to look at them.
  c.parity = 1;
  c.stopBits = 1;
  c.lcpFlags = 112;
  copy_text(c.loginName, nc.login);
  copy_text(c.password, nc.passwd);
  cfg->conn_to = conn_to_of(nc);
  return 0;
}

int socket_cfg_load(gcl_network_config* cfg) {
  const network_config& nc = gcl_browser_network_config();
  std::memset(&cfg->cfg, 0, sizeof cfg->cfg);
  load_common(cfg->cfg.sock, nc);
  cfg->conn_to = conn_to_of(nc);
  return 0;
}

template <std::size_t N>
bool text_differs(const char (&saved)[N], const char* text, std::size_t n) {
  // Callers pass one less than the saved array's size, for example 32 for the 33-byte phone, so an
  // unterminated text is not read past that count. Bytes after a common terminator don't matter.
  return std::strncmp(saved, text, n) != 0;
}

int none_cfg_compare(const gcl_saved_config*, const gcl_network_config*) { return 0; }

// Dial mode, country, authentication and the other time-outs are neither
// compared nor kept: changing only them keeps the installed configuration.
int modem_cfg_compare(const gcl_saved_config* s, const gcl_network_config* cfg) {
  // The saved union has no tag telling which medium wrote it, so the result means something only
  // if modem_cfg_copy filled it last.
  const auto& m = s->_modem;
  const gclPPP_t& p = cfg->cfg.ppp;
  // These are the values after the table lookup, so two browser settings that map to the same
  // value count as unchanged.
  if (m.modulation != p.AsyncModemType || m.err_correciton != p.errorCorrection ||
      m.compression != p.dataCompression || m.min_bps != p.minBps || m.max_bps != p.maxBps ||
      text_differs(m.phone, p.phoneNumber, 32) || text_differs(m.login, p.loginName, 40) ||
      text_differs(m.password, p.password, 40) || m.retries != p.retries || m.connection_to != p.connectTimeout) {
    return 1;
  }
  return 0;
}

int com_cfg_compare(const gcl_saved_config* s, const gcl_network_config* cfg) {
  const auto& c = s->_com;
  const gclPPPCom_t& p = cfg->cfg.com;
  if (text_differs(c.name, p.deviceName, 10) || c.speed != p.speed || text_differs(c.login, p.loginName, 40) ||
      text_differs(c.password, p.password, 40) || c.retries != p.retries || c.connection_to != p.connectTimeout) {
    return 1;
  }
  return 0;
}

int socket_cfg_compare(const gcl_saved_config* s, const gcl_network_config* cfg) {
  return s->_socket.retries != cfg->cfg.sock.retries || s->_socket.connection_to != cfg->cfg.sock.connectTimeout;
}

// Whatever an earlier medium kept stays in the saved union.
int none_cfg_copy(gcl_saved_config*, const gcl_network_config*) { return 0; }

int modem_cfg_copy(gcl_saved_config* s, const gcl_network_config* cfg) {
  // Clears the whole union, not just the modem part, so nothing remains from another medium's
  // copy.
  std::memset(s, 0, sizeof *s);
  const gclPPP_t& p = cfg->cfg.ppp;
  auto& m = s->_modem;
  m.modulation = p.AsyncModemType;
  m.err_correciton = p.errorCorrection;
  m.compression = p.dataCompression;
  m.min_bps = p.minBps;
  m.max_bps = p.maxBps;
  // Keeps at most 32 characters here and 40 of login and password, the same counts
  // modem_cfg_compare checks, so a configuration just copied compares as the same.
  copy_text(m.phone, p.phoneNumber);
  copy_text(m.login, p.loginName);
  copy_text(m.password, p.password);
  m.retries = p.retries;
  m.connection_to = p.connectTimeout;
  return 0;
}

int com_cfg_copy(gcl_saved_config* s, const gcl_network_config* cfg) {
  std::memset(s, 0, sizeof *s);
  const gclPPPCom_t& p = cfg->cfg.com;
  auto& c = s->_com;
  // The 11-byte name keeps 10 characters, the count com_cfg_compare checks.
  copy_text(c.name, p.deviceName);
  c.speed = p.speed;
  copy_text(c.login, p.loginName);
  copy_text(c.password, p.password);
  c.retries = p.retries;
  c.connection_to = p.connectTimeout;
  return 0;
}

int socket_cfg_copy(gcl_saved_config* s, const gcl_network_config* cfg) {
  std::memset(s, 0, sizeof *s);
  s->_socket.retries = cfg->cfg.sock.retries;
  s->_socket.connection_to = cfg->cfg.sock.connectTimeout;
  return 0;
}

// For media without a link-layer address: 0 stands for unknown.
std::uint32_t no_ip(const gclConfig_t*) { return 0; }

// The link layer keeps the negotiated address at byte 232 of its extra data.
std::uint32_t link_ip(const gclConfig_t* c) {
  constexpr std::size_t kAddressAt = 232;
  // The address takes bytes 232 to 235, so at least 236 bytes of extra data are needed; anything
  // less, or a null pointer, gives 0 for unknown.
  if (c == nullptr || c->extraData == nullptr || c->extraDataLength < kAddressAt + 4) return 0;
  std::uint32_t ip = 0;
  // Copied bytewise because the extra data need not be aligned for a 32-bit read; the byte order
  // is left as stored.
  std::memcpy(&ip, c->extraData + kAddressAt, 4);
  return ip;
}

constexpr gclFunctionList_t kNoneList{gclNULLFunction, gclNULLFunction, gclNULLFunction, gclNULLFunction,
                                      gclNULLFunction, nullptr,         gclNULLFunction, nullptr,
                                      nullptr};
// The entries are positional: pre-dial, dial and, in seventh place, hang-up. Their order must
// follow the fields of gclFunctionList_t.
constexpr gclFunctionList_t kModemList{gclPPPPreDial, gclPPPDial, nullptr, nullptr, nullptr,
                                       nullptr,       gclPPPHangUp, nullptr, nullptr};
constexpr gclFunctionList_t kComList{gclPPPComPreDial, gclPPPComDial, nullptr, nullptr, nullptr,
                                     nullptr,          gclPPPComHangUp, nullptr, nullptr};
// Pre-dial and hang-up go through the wrappers that talk to the plug-in: it is asked to connect
// before gclSockPreDial and to disconnect after gclSockHangUp. Dialling goes straight to the
// library.
constexpr gclFunctionList_t kSocketList{socket_predial, gclSockDial, nullptr, nullptr, nullptr,
                                        nullptr,        socket_hangup, nullptr, nullptr};

std::int16_t none_conn_setup(const gcl_network_config*, const gclFunctionList_t*, std::uint32_t,
                             const std::uint8_t*) {
  // Reports success without installing anything in the communication layer.
  return 0;
}
std::int16_t modem_conn_setup(const gcl_network_config* c, const gclFunctionList_t* f, std::uint32_t n,
                              const std::uint8_t* u) {
  // Hands over the modem member of the union, so modem_cfg_load must have filled the configuration
  // first.
  return gclPPPSet(&c->cfg.ppp, f, n, u);
}
std::int16_t com_conn_setup(const gcl_network_config* c, const gclFunctionList_t* f, std::uint32_t n,
                            const std::uint8_t* u) {
  return gclPPPComSet(&c->cfg.com, f, n, u);
}
std::int16_t sock_conn_setup(const gcl_network_config* c, const gclFunctionList_t* f, std::uint32_t n,
                             const std::uint8_t* u) {
  return gclSockSet(&c->cfg.sock, f, n, u);
}

const gclFunctionList_t* none_get_media() { return &kNoneList; }
const gclFunctionList_t* modem_get_media() { return &kModemList; }
const gclFunctionList_t* com_get_media() { return &kComList; }
const gclFunctionList_t* sock_get_media() { return &kSocketList; }

}  // namespace

// The functions in one object belong together: load, compare, copy and setup all use the same
// union member, so mixing them between media would misread the record.
const gcl_channel_media g_gcl_none_media{none_conn_setup, none_cfg_load, none_cfg_compare,
                                         none_cfg_copy,   no_ip,         none_get_media};
const gcl_channel_media g_gcl_modem_media{modem_conn_setup, modem_cfg_load, modem_cfg_compare,
                                          modem_cfg_copy,   link_ip,        modem_get_media};
const gcl_channel_media g_gcl_com_media{com_conn_setup, com_cfg_load, com_cfg_compare,
                                        com_cfg_copy,   link_ip,      com_get_media};
// Uses no_ip, so the address of a socket link is always reported as unknown, unlike the modem and
// serial media, which read it through link_ip.
const gcl_channel_media g_gcl_socket_media{sock_conn_setup, socket_cfg_load, socket_cfg_compare,
                                           socket_cfg_copy, no_ip,           sock_get_media};
