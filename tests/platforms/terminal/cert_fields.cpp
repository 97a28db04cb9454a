/*
 * Makes a small self-signed X.509 certificate with OpenSSL out of field values that may be
 * malformed. Times and name go in as raw strings, and signing comes last because the signature
 * covers them. A failed allocation or refused field gives an empty vector, and the error queue is
 * emptied on either outcome.
 */
#include "tests/platforms/terminal/cert_fields.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace {

struct free_cert {
  void operator()(X509* x) const { X509_free(x); }
};
struct free_time {
  void operator()(ASN1_TIME* t) const { ASN1_TIME_free(t); }
};
struct free_key {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};

// One key signs every certificate made here.
EVP_PKEY* signing_key() {
  // Made on the first call and kept until exit, so callers must not free the pointer; it is null
  // when generation failed, which encode checks.
  static const std::unique_ptr<EVP_PKEY, free_key> key(EVP_EC_gen("P-256"));
  return key.get();
}

// A time of the field's type holding its text as it is, however malformed.
std::unique_ptr<ASN1_TIME, free_time> raw_time(const cert_time_field& field) {
  std::unique_ptr<ASN1_TIME, free_time> t(
      ASN1_STRING_type_new(field.generalized ? V_ASN1_GENERALIZEDTIME : V_ASN1_UTCTIME));
  if (t && ASN1_STRING_set(t.get(), field.text.data(), static_cast<int>(field.text.size())) != 1) t.reset();
  return t;
}

std::vector<std::uint8_t> encode(const cert_fields& fields) {
  std::unique_ptr<X509, free_cert> cert(X509_new());
  const auto not_before = raw_time(fields.not_before);
  const auto not_after = raw_time(fields.not_after);
  EVP_PKEY* key = signing_key();
  if (!cert || !not_before || !not_after || key == nullptr) return {};
  // The encoded version counts from zero, so 2 means version 3.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  X509_NAME* name = X509_get_subject_name(cert.get());
  if (!fields.common_name.empty() &&
      X509_NAME_add_entry_by_NID(name, NID_commonName, fields.name_type,
                                 reinterpret_cast<const unsigned char*>(fields.common_name.data()),
                                 static_cast<int>(fields.common_name.size()), -1, 0) != 1) {
    return {};
  }
  // The name and times are copied, so the unique_ptrs still free their own. X509_sign returns the
  // signature's size, hence the test against zero.
  if (X509_set_issuer_name(cert.get(), name) != 1 || X509_set1_notBefore(cert.get(), not_before.get()) != 1 ||
      X509_set1_notAfter(cert.get(), not_after.get()) != 1 || X509_set_pubkey(cert.get(), key) != 1 ||
      X509_sign(cert.get(), key, EVP_sha256()) <= 0) {
    return {};
  }
  // A null der makes i2d_X509 allocate the buffer, which is copied out and freed below.
  unsigned char* der = nullptr;
  const int length = i2d_X509(cert.get(), &der);
  if (length <= 0) return {};
  std::vector<std::uint8_t> out(der, der + length);
  OPENSSL_free(der);
  return out;
}

}  // namespace

std::vector<std::uint8_t> der_certificate(const cert_fields& fields) {
  std::vector<std::uint8_t> der = encode(fields);
  ERR_clear_error();  // what a refused field left
  return der;
}
