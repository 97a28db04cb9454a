// Seeds the store of a simulated terminal, in the working directory (the
// simulator's program directory), with the settings that bring it to the
// shop's test gateway on the loopback over plain TCP: the gateway it asks
// for its initialisation and the PIN it gives there. Once initialised, the
// terminal starts on the gateway's start page. A blank start keeps the
// stored values as the embedded pages declare these variables again.
#include <cstdio>
#include <string>
#include <utility>

#include "varlib/varlib.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: shop_seed <gateway port>\n");
    return 2;
  }
  const std::string gateway = std::string("127.0.0.1:") + argv[1];
  const std::pair<const char*, std::string> settings[] = {
      {"cvgw.init_list", gateway},  {"cvgw.def_ip_ports", gateway}, {"cvbr.pin_init", "1234"},
      {"ip.media", "socket"},       {"ip.ssl", "no"},               {"ip.retries", "1"},
      {"ip.conn_timeout", "20"},    {"cvgw.timeout", "30"},         {"cvbr.connection.endstate", "down"},
      {"ppp.login", ""},            {"ppp.password", ""},           {"ppp.authtype", "chap"},
      {"cvgw.certificate.strict", "no"}, {"cvgw.certificate", ""}, {"terminal.certificate", ""},
      {"terminal.privkey", ""},     {"terminal.itid", "T1"},        {"cvbr.run_on_startup", "yes"}};
  constexpr int kShared = 24;
  constexpr int kPersistent = 0;
  if (VarlibInit(0) < 0) return 1;
  int rc = 0;
  for (const auto& [name, value] : settings) {
    rc = VarlibAddToScope(system_scope, name, TML_VAR_STRING, value.c_str(), TML_VAR_STRING, kShared, kPersistent,
                          nullptr);
    if (rc < 0) {
      std::fprintf(stderr, "shop_seed: %s: %d\n", name, rc);
      break;
    }
  }
  if (rc >= 0) rc = VarlibCommit(system_scope);
  VarlibClose();
  return rc < 0 ? 1 : 0;
}
