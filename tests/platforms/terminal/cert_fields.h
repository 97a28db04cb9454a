// Certificates made from raw field values, as a peer could send them: the
// validity times as any text of either time type, the common name as any
// bytes of any string type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct cert_time_field {
  bool generalized = false;  // GeneralizedTime, else UTCTime
  std::string text;
};

struct cert_fields {
  cert_time_field not_before;
  cert_time_field not_after;
  std::string common_name;  // none when empty
  int name_type = 12;       // the ASN.1 universal tag of its string type (12: UTF8String)
};

// The certificate, signed and DER-encoded; empty when it cannot be encoded.
std::vector<std::uint8_t> der_certificate(const cert_fields& fields);
