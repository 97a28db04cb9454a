/*
 * Computes SHA-1 over data fed in pieces, using one OpenSSL context for the object's whole life.
 * The constructor and result both finish with init, so update can follow either directly and no
 * bytes carry over from one digest to the next.
 */
#include "platforms/simulator/simulation/sha1_chain.h"

#include <openssl/evp.h>

#include <new>

namespace zuk::sim {

void Sha1Chain::Free::operator()(evp_md_ctx_st* ctx) const { EVP_MD_CTX_free(ctx); }

Sha1Chain::Sha1Chain() : ctx_(EVP_MD_CTX_new()) {
  if (!ctx_) throw std::bad_alloc();
  init();
}

Sha1Chain::~Sha1Chain() = default;

void Sha1Chain::init() { EVP_DigestInit_ex(ctx_.get(), EVP_sha1(), nullptr); }

void Sha1Chain::update(std::span<const std::uint8_t> data) {
  if (!data.empty()) EVP_DigestUpdate(ctx_.get(), data.data(), data.size());
}

void Sha1Chain::result(std::span<std::uint8_t, kDigestSize> out) {
  unsigned int size = 0;
  EVP_DigestFinal_ex(ctx_.get(), out.data(), &size);
  // A finished context accepts no more data; start a new chain instead.
  init();
}

}  // namespace zuk::sim
