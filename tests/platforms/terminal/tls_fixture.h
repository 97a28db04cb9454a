// Certificates made at run time and an "openssl s_server" on a free
// loopback port, for the transport tests.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

struct test_cert {
  std::string cert_pem;
  std::string key_pem;
};

// A certificate authority and certificates it (or another one) signs.
struct test_pki {
  test_cert ca;             // trusted by the terminal
  test_cert other_ca;       // not trusted
  test_cert good;           // CN 127.0.0.1, valid now
  test_cert expired;        // CN 127.0.0.1, ended a year ago
  test_cert wrong_cn;       // CN gateway.invalid
  test_cert untrusted;      // CN 127.0.0.1, signed by other_ca
  test_cert not_yet_valid;  // CN 127.0.0.1, valid from a year on
  test_cert past_2049;      // CN 127.0.0.1, valid from yesterday into the last day of 2050 (GeneralizedTime)
};

const test_pki& test_pki_get();

// A port nothing listens on just now.
std::uint16_t free_loopback_port();

// "openssl s_server" echoing lines reversed, stopped by the destructor.
class test_tls_server {
 public:
  explicit test_tls_server(const test_cert& cert);
  ~test_tls_server();
  test_tls_server(const test_tls_server&) = delete;
  test_tls_server& operator=(const test_tls_server&) = delete;
  std::uint16_t port() const { return port_; }
  bool ready() const { return ready_; }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  bool ready_ = false;
};
