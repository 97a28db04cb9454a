// SHA-1 and SHA-256 throughput, ours beside OpenSSL's on the same buffers.
#include <benchmark/benchmark.h>
#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <vector>

#include "utils/common/sha1.h"
#include "utils/common/sha256.h"

namespace {

// Fills the buffer with a fixed pattern, cut to a byte: 7, 138, then 269 - 256 = 13. As 131 is
// odd, 256 bytes pass before it repeats. Equal sizes give equal bytes, so ours and OpenSSL's hash
// the same input.
std::vector<std::uint8_t> make_buffer(std::size_t size) {
  std::vector<std::uint8_t> buf(size);
  for (std::size_t i = 0; i < size; ++i) buf[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return buf;
}

// Padding adds to the blocks of 64 bytes: a 64-byte message takes two and shows the fixed cost,
// while 65536 bytes take 1025 and show the bulk rate.
void sizes(benchmark::internal::Benchmark* b) {
  for (int size : {64, 1024, 65536}) b->Arg(size);
}

void BM_Sha1(benchmark::State& state) {
  const auto buf = make_buffer(static_cast<std::size_t>(state.range(0)));
  std::array<std::uint8_t, SHA1_DIGEST_SIZE> out{};
  sha1_state sha;
  for (auto _ : state) {
    // One state object serves the whole run, so each digest has to start afresh here; otherwise it
    // would go on from the previous one's state.
    sha.init();
    sha.update(buf);
    sha.final(out);
    benchmark::DoNotOptimize(out);
  }
  // Total bytes hashed over the run, from which the library prints bytes per second, comparable
  // across sizes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_Sha1_OpenSsl(benchmark::State& state) {
  const auto buf = make_buffer(static_cast<std::size_t>(state.range(0)));
  std::array<std::uint8_t, SHA_DIGEST_LENGTH> out{};
  for (auto _ : state) {
    SHA1(buf.data(), buf.size(), out.data());
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_Sha256(benchmark::State& state) {
  const auto buf = make_buffer(static_cast<std::size_t>(state.range(0)));
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> out{};
  for (auto _ : state) {
    sha2_csum(buf, out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_Sha256_OpenSsl(benchmark::State& state) {
  const auto buf = make_buffer(static_cast<std::size_t>(state.range(0)));
  std::array<std::uint8_t, SHA256_DIGEST_LENGTH> out{};
  for (auto _ : state) {
    SHA256(buf.data(), buf.size(), out.data());
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

// Each benchmark of ours is registered just before its OpenSSL counterpart, so the pairs stand
// together in the report.
BENCHMARK(BM_Sha1)->Apply(sizes);
BENCHMARK(BM_Sha1_OpenSsl)->Apply(sizes);
BENCHMARK(BM_Sha256)->Apply(sizes);
BENCHMARK(BM_Sha256_OpenSsl)->Apply(sizes);
