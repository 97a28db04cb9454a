// Cost of the simulated file system over plain stdio: each round trip opens a
// file two directories below the root, writes 4 KiB, closes it, opens it
// again, reads it back and closes it. Both use the same host directory; the
// paired benchmark reports the ratio psyFile*/std::FILE as the counter
// "psy_over_std" (goal: at most 1.2).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platforms/simulator/simulation/api/psy_file.h"
#include "platforms/simulator/simulation/psy_file_state.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSize = 4096;

// A private root for the run, removed at exit.
class BenchRoot {
 public:
  BenchRoot() {
    std::string tmpl = (fs::temp_directory_path() / "psybenchXXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    dir_ = tmpl;
    previous_ = fs::current_path();
    fs::current_path(dir_);
    fs::create_directories(dir_ / "app/data");
    zuk::sim::psy_file_reset();
  }
  ~BenchRoot() {
    zuk::sim::psy_file_reset();
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(dir_, ec);
  }
  std::string host(const char* name) const { return (dir_ / name).string(); }

 private:
  fs::path dir_;
  fs::path previous_;
};

BenchRoot& bench_root() {
  static BenchRoot root;
  return root;
}

std::array<char, kSize>& payload() {
  static std::array<char, kSize> data = [] {
    std::array<char, kSize> d{};
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<char>(i * 31);
    return d;
  }();
  return data;
}

// With `read_back` false only the first half: open, write, close.
bool psy_round_trip(bool read_back = true) {
  std::array<char, kSize> in;
  uint32_t fid = psyFileOpen("c:/app/data/psy.bin", "w");
  bool ok = fid != 0 && psyFileWrite32(fid, payload().data(), kSize) == 0;
  ok = psyFileClose(fid) == 0 && ok;
  if (!read_back) return ok;
  fid = psyFileOpen("c:/app/data/psy.bin", "r");
  uint32_t len = kSize;
  ok = fid != 0 && psyFileRead32(fid, in.data(), &len) == 0 && len == kSize && ok;
  ok = psyFileClose(fid) == 0 && ok;
  benchmark::DoNotOptimize(in);
  return ok;
}

bool std_round_trip(const std::string& path, bool read_back = true) {
  std::array<char, kSize> in;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(payload().data(), 1, kSize, f) == kSize && std::fflush(f) == 0;
  ok = std::fclose(f) == 0 && ok;
  if (!read_back) return ok;
  f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  ok = std::fread(in.data(), 1, kSize, f) == kSize && ok;
  ok = std::fclose(f) == 0 && ok;
  benchmark::DoNotOptimize(in);
  return ok;
}

void BM_PsyFileRoundTrip4K(benchmark::State& state) {
  bench_root();
  for (auto _ : state) {
    if (!psy_round_trip()) state.SkipWithError("psyFile round trip failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * kSize);
}
BENCHMARK(BM_PsyFileRoundTrip4K);

// The same with plain stdio; the write is flushed too, as psyFileWrite does.
void BM_StdFileRoundTrip4K(benchmark::State& state) {
  std::string path = bench_root().host("app/data/std.bin");
  for (auto _ : state) {
    if (!std_round_trip(path)) state.SkipWithError("std::FILE round trip failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * kSize);
}
BENCHMARK(BM_StdFileRoundTrip4K);

// Both in each iteration, timed apart, so that the ratio sees the same
// machine state. Argument 1: the whole round trip; 0: open, write, close.
void BM_PsyOverStdRatio(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  const bool read_back = state.range(0) != 0;
  std::string path = bench_root().host("app/data/std.bin");
  clock::duration psy{};
  clock::duration plain{};
  for (auto _ : state) {
    auto t0 = clock::now();
    bool ok = psy_round_trip(read_back);
    auto t1 = clock::now();
    ok = std_round_trip(path, read_back) && ok;
    auto t2 = clock::now();
    if (!ok) state.SkipWithError("round trip failed");
    psy += t1 - t0;
    plain += t2 - t1;
  }
  double ratio = plain.count() > 0 ? static_cast<double>(psy.count()) / plain.count() : 0.0;
  state.counters["psy_over_std"] = ratio;
  state.SetLabel("psyFile* time / std::FILE time");
}
BENCHMARK(BM_PsyOverStdRatio)->Arg(1)->Arg(0);

}  // namespace
