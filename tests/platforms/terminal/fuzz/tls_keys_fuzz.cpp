// The terminal's PEM texts as the TLS layer reads them from the variables:
// its certificate, its private key and the trusted certificates, in that
// order, split at NUL bytes (PEM texts hold none).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platforms/terminal/network/tls_layer.h"
#include "tests/platforms/terminal/fuzz/nul_fields.h"
#include "tests/platforms/terminal/tls_fixture.h"

namespace {

// The library is open and reads a known-good set of keys, or nothing here
// would reach the readers.
void check_set_up() {
  const auto& pki = test_pki_get();
  tls_keys* keys = nullptr;
  if (tls_open() != 0 || tls_read_keys(&keys, pki.good.cert_pem, pki.good.key_pem, pki.ca.cert_pem) != 0) {
    std::abort();
  }
  tls_free_keys(keys);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (check_set_up(), true);
  (void)ready;
  const auto [cert, key, ca] = nul_fields<3>(std::span(data, size));
  tls_keys* keys = nullptr;
  const int rc = tls_read_keys(&keys, cert, key, ca);
  if ((rc == 0) != (keys != nullptr)) std::abort();
  tls_free_keys(keys);
  return 0;
}
