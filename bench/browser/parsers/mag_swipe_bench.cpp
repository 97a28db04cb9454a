// One magnetic-card swipe as the browser runs it for a payment: "read_data"
// with the card handed to its result (the tracks parsed and the IIN
// checked), then "risk_mgmt" (the IIN check again, the risk checks, the
// verdict), against the service's card tables "mib", "mtb", "mcb", "mrb"
// written by the configuration manager's encoders, with 10, 100 or 1,000
// IIN ranges. The floor, timed in the same iteration: one read of the same
// four tables (mag_tables_open), what a swipe must do at least once.
// "swipe_over_table_read" is the time ratio; goal: the tables are read once
// per card, so it stays well under 2 and flat across the sizes.
// "table_reads_per_swipe" counts the opens of the four files per swipe, as
// the host sees them (goal: 4, each once; the hot-card list the risk step
// also reads is not one of them).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_cpu_clock.h"
#include "bench/browser/parsers/bench_file_opens.h"
#include "bench/browser/parsers/bench_quiet_trace.h"
#include "browser/parsers/mag/mag_tables.h"
#include "tests/browser/parsers/mag_fixture.h"

namespace {

// The tests' magnetic-card set-up, run by hand: a fresh store, an active
// service, the card variables and its tables.
class BenchSwipeTables : public MagTest {
 public:
  void TestBody() override {}
  void start() {
    bench_quiet_trace();
    SetUp();
    if (HasFailure()) std::abort();
    bench_quiet_trace();  // again: SetUp gives the trace the tests' sinks
  }
  void stop() { TearDown(); }

  // `count` IIN ranges of equal width side by side over the cards starting
  // with 4, sorted by their lower bound as the configuration manager writes
  // them; the test card's number lies in one of them.
  void ranges(int count) {
    constexpr uint64_t kFirst = 4000000000000000000ull;
    const uint64_t width = 1000000000000000000ull / static_cast<uint64_t>(count);
    bounds_.clear();
    for (int i = 0; i < count; ++i) {
      const uint64_t lo = kFirst + static_cast<uint64_t>(i) * width;
      char text[2][24];
      std::snprintf(text[0], sizeof text[0], "%019llu", static_cast<unsigned long long>(lo));
      std::snprintf(text[1], sizeof text[1], "%019llu", static_cast<unsigned long long>(lo + width - 1));
      bounds_.emplace_back(text[0], text[1]);
    }
    iins.clear();
    for (const auto& [min, max] : bounds_) {
      Iin row;
      row.min = min.c_str();
      row.max = max.c_str();
      iins.push_back(row);
    }
    write_tables();
    if (HasFailure()) std::abort();
  }

  // A swipe of the test card and its risk step: 0 with the verdict
  // "online", or what failed.
  static int pay() {
    if (const int rc = swipe("", kTrack2); rc != 0) return rc;
    if (const int rc = do_single_parser("mag", "risk_mgmt", 0); rc != 0) return rc;
    return text("card.parser.verdict") == "online" ? 0 : -1;
  }

  const std::filesystem::path& root() const { return root_; }

 private:
  std::vector<std::pair<std::string, std::string>> bounds_;
};

void BM_SwipeWithRiskOverTableRead(benchmark::State& state) {
  using clock = bench_cpu_clock;
  BenchSwipeTables tables;
  tables.start();
  tables.ranges(static_cast<int>(state.range(0)));
  BenchFileOpens opens(bench_dir_of_file(tables.root(), "mib"));
  mag_tables read;
  clock::duration swipe{};
  clock::duration floor{};
  int table_opens = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    const int rc = BenchSwipeTables::pay();
    const auto t1 = clock::now();
    const int floor_rc = mag_tables_open(read, true);
    benchmark::DoNotOptimize(read.mib.data());
    const auto t2 = clock::now();
    if (rc != 0 || floor_rc != 0) {
      state.SkipWithError("the swipe or the table read failed");
      break;
    }
    swipe += t1 - t0;
    floor += t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    // The floor's four opens are not the swipe's.
    for (const auto& [name, n] : opens.take())
      for (const char* table : {"mib", "mtb", "mcb", "mrb"})
        if (name.ends_with(table)) table_opens += n;
    table_opens -= 4;
  }
  state.counters["swipe_over_table_read"] =
      floor.count() > 0 ? static_cast<double>(swipe.count()) / static_cast<double>(floor.count()) : 0.0;
  state.counters["table_reads_per_swipe"] =
      state.iterations() > 0 ? static_cast<double>(table_opens) / static_cast<double>(state.iterations()) : 0.0;
  tables.stop();
}
BENCHMARK(BM_SwipeWithRiskOverTableRead)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
