// The gateway certificate's fields as the validator judges them: a
// certificate made from fuzzed validity times (either time type, any text)
// and common name (any string type, any bytes), read as the TLS layer reads
// the peer's, judged against a fuzzed expected name; and the input itself
// read as a certificate. Layout: one byte of choices (bit 0: not-before is a
// GeneralizedTime, bit 1: not-after is one, bit 2: a name is expected, bits
// 3-5: the name's string type), then the not-before and not-after texts, the
// common name and the expected name, split at NUL bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platforms/terminal/network/ssl_socket.h"
#include "platforms/terminal/network/ssl_validator.h"
#include "platforms/terminal/network/tls_layer.h"
#include "tests/platforms/terminal/cert_fields.h"
#include "tests/platforms/terminal/fuzz/nul_fields.h"
#include "utils/common/pw_error_codes.h"

namespace {

// ASN.1 string tags a name may come in.
constexpr int kNameTypes[] = {12, 19, 20, 22, 26, 28, 30, 4};

// Judges `info` as the leaf of a verified chain: 0 or the refusal's code.
// A certificate passes only with both dates read; a refusal is one of the
// validator's codes, and unreadable dates are refused as invalid.
int judge(const tls_cert_info& info, const char* expected) {
  std::vector<tls_cert_info> chain(2);
  chain[0] = info;
  chain[0].verified = true;
  chain[1].verified = true;
  ssl_socket_state().matrix_errno = 0;
  const int rc = ssl_cert_validator(chain, expected, nullptr);
  const int code = ssl_socket_state().matrix_errno;
  ssl_socket_state().matrix_errno = 0;
  const bool dated = info.not_before && info.not_after;
  if (rc == 0 ? code != 0 || !dated : rc != -1) std::abort();
  if (rc != 0 && code != NT_ERR_SSL_CERT_INVALID && code != NT_ERR_SSL_CERT_EXPIRED && code != NT_ERR_SSL_CERT_CN) {
    std::abort();
  }
  if (!dated && code != NT_ERR_SSL_CERT_INVALID) std::abort();
  return code;
}

// A certificate valid from 2020 to 2099 for the expected name passes, or
// nothing here would reach the validator's later steps.
void check_set_up() {
  const auto der = der_certificate({{false, "200101000000Z"}, {true, "20991231235959Z"}, "127.0.0.1"});
  const auto info = tls_cert_info_of(der);
  if (!info || judge(*info, "127.0.0.1") != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (check_set_up(), true);
  (void)ready;
  const std::span input(data, size);
  if (const auto info = tls_cert_info_of(input)) (void)judge(*info, nullptr);
  if (size == 0) return 0;
  const std::uint8_t choices = data[0];
  const auto [not_before, not_after, name, expected] = nul_fields<4>(input.subspan(1));
  cert_fields fields;
  fields.not_before = {(choices & 1) != 0, std::string(not_before)};
  fields.not_after = {(choices & 2) != 0, std::string(not_after)};
  fields.common_name = std::string(name);
  fields.name_type = kNameTypes[(choices >> 3) & 7];
  const auto info = tls_cert_info_of(der_certificate(fields));
  if (!info) return 0;  // fields no certificate can carry
  const std::string expected_name(expected);
  (void)judge(*info, (choices & 4) != 0 ? expected_name.c_str() : nullptr);
  return 0;
}
