// The network configuration from the variables of the system scope.
#include <charconv>
#include <cstring>
#include <span>
#include <string_view>

#include "network/media/net_connection_state.h"
#include "platforms/terminal/network/net_media_tables.h"
#include "utils/common/var_text_reader.h"

namespace zuk::media {

namespace {

// Includes the terminator, so a value has at most 255 characters here.
constexpr std::size_t kConfigTextRoom = 256;

// One configuration read; the first failing variable fails the whole build.
class ConfigReader {
 public:
  bool ok() const { return ok_; }

  // The text of `name`; empty after a failure.
  std::string_view text(const char* name) {
    // Emptied first, so that a read skipped after an earlier failure does not leave the previous
    // variable's text for cstr(). The returned view points into this one buffer and is good only
    // until the next read.
    buf_[0] = '\0';
    if (ok_ && !common_read_var_text(var_scope_ref::system, name, buf_)) ok_ = false;
    return ok_ ? std::string_view{buf_} : std::string_view{};
  }

  // Copies the text cut to `out` (terminated).
  void copy(const char* name, std::span<char> out) {
    const std::string_view t = text(name);
    // One byte is kept for the terminator: 20 characters copied to a 16-byte field leave the first
    // 15. `out` must have room for at least one byte.
    const std::size_t n = std::min(t.size(), out.size() - 1);
    if (n != 0) std::memcpy(out.data(), t.data(), n);
    out[n] = '\0';
  }

  // A text that is not wholly a number counts as a failed variable, just like one that cannot be
  // read. The 0 returned then can go through the caller's arithmetic, since ok() is checked at the
  // end.
  std::uint32_t number(const char* name) {
    const std::string_view t = text(name);
    if (!ok_) return 0;
    long long v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc{} || end != t.data() + t.size()) {
      ok_ = false;
      return 0;
    }
    return static_cast<std::uint32_t>(v);
  }

  // The text as a null-terminated string for the table look-ups.
  const char* cstr(const char* name) {
    // The view is dropped because it promises no terminator; the buffer behind it is terminated.
    text(name);
    return buf_;
  }

 private:
  bool ok_ = true;
  char buf_[kConfigTextRoom] = {};
};

// Factor for the timeouts: a variable of "30" is stored as 3000.
constexpr std::uint32_t kHundredths = 100;

}  // namespace

int net_build_config(network_config& cfg) {
  // Fields that a transport below does not set stay zero, such as retry_delay for GPRS.
  std::memset(&cfg, 0, sizeof cfg);
  ConfigReader r;
  const std::string_view endstate = r.text("cvbr.connection.endstate");
  cfg.persis = endstate == "connected" ? NT_PERSIS_SOCKETS : endstate == "up" ? NT_PERSIS_UP : NT_PERSIS_NO;
  // Only the exact word "no" turns SSL off; an empty or unknown text leaves it on.
  cfg.ssl = r.text("ip.ssl") == "no" ? 0 : 1;
  cfg.comm_timeout = r.number("cvgw.timeout") * kHundredths;
  cfg.login_timeout = 500;
  r.copy("ppp.login", cfg.login);
  r.copy("ppp.password", cfg.passwd);
  cfg.auth = str2auth(r.cstr("ppp.authtype"));
  cfg.type = static_cast<ip_media_type>(str2mediatype(r.cstr("ip.media")));
  // Checked before the switch, because the media type decides which variables are read next and
  // would be meaningless if its own read had failed.
  if (!r.ok()) return NET_ERR_CONFIG_VAR;

  switch (cfg.type) {
    case MEDIA_MODEM: {
      nt_modem_config& m = cfg.transport.mdm;
      m.mdm = str2mdm(r.cstr("ppp.modem.protocol"));
      m.errcorr = str2errcorr(r.cstr("ppp.modem.correction"));
      m.cmprs = str2cmprs(r.cstr("ppp.modem.compression"));
      m.min_speed = str2bps(r.cstr("ppp.modem.min_speed"));
      m.max_speed = str2bps(r.cstr("ppp.modem.max_speed"));
      m.dial_mode = str2dial(r.cstr("ppp.dialtype"));
      r.copy("ppp.country_code", m.country_code);
      r.copy("ppp.phone", m.phone);
      cfg.retries = r.number("ppp.retries");
      cfg.conn_timeout = r.number("ppp.conn_timeout") * kHundredths;
      cfg.retry_delay = 500;
      break;
    }
    case MEDIA_COM:
      r.copy("com.name", cfg.transport.com.name);
      cfg.transport.com.speed = str2comspeed(r.cstr("com.speed"));
      cfg.retries = r.number("ppp.retries");
      cfg.conn_timeout = r.number("ppp.conn_timeout") * kHundredths;
      cfg.retry_delay = 900;
      break;
    case MEDIA_GPRS:
      r.copy("gprs.apn", cfg.transport.gprs.apn);
      r.copy("gprs.login", cfg.transport.gprs.login);
      r.copy("gprs.password", cfg.transport.gprs.password);
      r.copy("gprs.pin", cfg.transport.gprs.pin);
      cfg.retries = r.number("gprs.retries");
      cfg.conn_timeout = r.number("gprs.conn_timeout") * kHundredths;
      break;
    // Every media type other than the three above takes the plain ip.* variables and fills no
    // transport part.
    default:
      cfg.retries = r.number("ip.retries");
      cfg.conn_timeout = r.number("ip.conn_timeout") * kHundredths;
      cfg.retry_delay = 0;
      break;
  }
  // Catches failures of the transport's own variables. The configuration may be half filled by
  // then, so callers use it only after a 0.
  return r.ok() ? 0 : NET_ERR_CONFIG_VAR;
}

}  // namespace zuk::media
