// System variables for the connection and framing tests: a map read through
// the variable-text reader that the store installs in the browser.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "utils/common/var_text_reader.h"

namespace media_test {

inline std::map<std::string, std::string>& vars() {
  static std::map<std::string, std::string> v;
  return v;
}

inline bool read_fake_var(var_scope_ref, const char* name, std::span<char> out) {
  const auto it = vars().find(name);
  if (it == vars().end() || out.empty()) return false;
  const std::size_t n = std::min(it->second.size(), out.size() - 1);
  std::memcpy(out.data(), it->second.data(), n);
  out[n] = '\0';
  return true;
}

// Every variable the connection reads, for a socket link.
inline void set_socket_defaults() {
  vars() = {{"cvbr.connection.endstate", "down"},
            {"ip.ssl", "yes"},
            {"cvgw.timeout", "30"},
            {"ppp.login", ""},
            {"ppp.password", ""},
            {"ppp.authtype", "chap"},
            {"ip.media", "socket"},
            {"ip.retries", "1"},
            {"ip.conn_timeout", "20"},
            {"cvgw.certificate.strict", "yes"},
            {"cvgw.certificate", "CA"},
            {"terminal.certificate", "TC"},
            {"terminal.privkey", "PK"},
            {"terminal.password", "pw"},
            {"terminal.itid", "T1"},
            {"cvbr.unique_id", "42"},
            {"cvgw.ip", "127.0.0.1"},
            {"cvgw.port", "4433"}};
}

}  // namespace media_test
