// The IIN ranges of a magnetic-card document, 100, 1,000 and 10,000 of
// them, shuffled, a third nested in others: divided into the rows of "mib"
// and serialized, against a sort of the same rows by their lower bound in
// the same iteration ("divide_over_sort", the time ratio). The time per
// range ("per_range") should grow at most 2 x from the smallest set to the
// largest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_cpu_clock.h"
#include "browser/cfgm/cfgm_iin.h"

namespace {

std::array<char, CFGM_IIN_DIGITS> bench_bound(uint64_t n) {
  std::array<char, CFGM_IIN_DIGITS> b;
  char text[CFGM_IIN_DIGITS + 1];
  std::snprintf(text, sizeof text, "%019llu", static_cast<unsigned long long>(n));
  std::memcpy(b.data(), text, CFGM_IIN_DIGITS);
  return b;
}

// Outer ranges of 1,000,000 numbers each; every third range lies inside the
// outer one before it.
std::vector<iin_row> bench_ranges(int count) {
  std::vector<iin_row> rows;
  constexpr uint64_t kOuter = 1000000;
  const uint64_t base = 4000000000000000000ull;
  for (int i = 0; i < count; ++i) {
    iin_row r;
    r.key = static_cast<int16_t>(i);
    r.ttlKey = 1;
    r.cardSchemeKey = 1;
    r.active = 1;
    const uint64_t outer = base + static_cast<uint64_t>(i / 3) * kOuter;
    const uint64_t lo = i % 3 == 0 ? outer : outer + static_cast<uint64_t>(i % 3) * 1000;
    const uint64_t hi = i % 3 == 0 ? outer + kOuter - 1 : lo + 499;
    r.rangeMin = bench_bound(lo);
    r.rangeMax = bench_bound(hi);
    rows.push_back(r);
  }
  std::mt19937 rng(76);
  std::shuffle(rows.begin(), rows.end(), rng);
  return rows;
}

void BM_IinRangesOverSort(benchmark::State& state) {
  using clock = bench_cpu_clock;
  const int count = static_cast<int>(state.range(0));
  const std::vector<iin_row> given = bench_ranges(count);
  std::vector<iin_row> divided;
  std::vector<uint8_t> file(given.size() * 2 * CFGM_IIN_RECORD + CFGM_IIN_RECORD);
  std::vector<iin_row> sorted;
  clock::duration work{};
  clock::duration floor{};
  for (auto _ : state) {
    const auto t0 = clock::now();
    if (cfgm_iin_divide(given, divided) != 0) state.SkipWithError("the ranges are refused");
    std::size_t at = 0;
    for (const iin_row& r : divided) {
      cfgm_iin_serialize(r, std::span<uint8_t, CFGM_IIN_RECORD>(file.data() + at, CFGM_IIN_RECORD));
      at += CFGM_IIN_RECORD;
    }
    benchmark::DoNotOptimize(file.data());
    const auto t1 = clock::now();
    sorted = given;
    std::sort(sorted.begin(), sorted.end(), [](const iin_row& a, const iin_row& b) {
      return std::memcmp(a.rangeMin.data(), b.rangeMin.data(), CFGM_IIN_DIGITS) < 0;
    });
    benchmark::DoNotOptimize(sorted.data());
    const auto t2 = clock::now();
    work += t1 - t0;
    floor += t2 - t1;
  }
  state.counters["divide_over_sort"] =
      floor.count() > 0 ? static_cast<double>(work.count()) / static_cast<double>(floor.count()) : 0.0;
  state.counters["per_range"] = benchmark::Counter(
      std::chrono::duration<double>(work).count() / static_cast<double>(state.iterations()) / count);
  state.counters["rows"] = static_cast<double>(divided.size());
}
BENCHMARK(BM_IinRangesOverSort)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
