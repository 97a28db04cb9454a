// A SHA-1 digest fed in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

struct evp_md_ctx_st;

namespace zuk::sim {

class Sha1Chain {
 public:
  static constexpr std::size_t kDigestSize = 20;

  Sha1Chain();
  ~Sha1Chain();
  Sha1Chain(const Sha1Chain&) = delete;
  Sha1Chain& operator=(const Sha1Chain&) = delete;

  // Forgets everything fed so far.
  void init();
  void update(std::span<const std::uint8_t> data);
  // The digest of everything fed since init; the chain then starts afresh.
  void result(std::span<std::uint8_t, kDigestSize> out);

 private:
  struct Free {
    void operator()(evp_md_ctx_st* ctx) const;
  };
  std::unique_ptr<evp_md_ctx_st, Free> ctx_;
};

}  // namespace zuk::sim
