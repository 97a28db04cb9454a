// A trace line as the browser writes one (time stamp, module, text, to the
// trace file and the standard error stream) against fprintf and fflush of
// the same text to an open FILE, both in each iteration and timed apart:
// "trace_over_fprintf" is the time ratio (goal: at most 2).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platforms/simulator/simulation/psy_file_state.h"
#include "platforms/terminal/trace_sinks.h"
#include "utils/common/common_globals.h"
#include "utils/tracelog/tracelog.h"
#include "utils/tracelog/tracelog_state.h"

namespace {

namespace fs = std::filesystem;

// A fresh simulated disk as the working directory, the platform's trace sinks
// installed and the standard error stream sent nowhere, as the run kit does.
class TraceRun {
 public:
  TraceRun() {
    std::string tmpl = (fs::temp_directory_path() / "tracebenchXXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    dir_ = tmpl;
    fs::current_path(dir_);
    zuk::sim::psy_file_reset();
    mainTaskID = 0;
    tracelog_platform_init();
    tracelog().syslog = [](unsigned long, const char*, const char*) { return 0; };
    if (std::freopen("/dev/null", "w", stderr) == nullptr) std::abort();
    plain_ = std::fopen((dir_ / "plain.txt").c_str(), "w");
    if (plain_ == nullptr) std::abort();
  }
  ~TraceRun() {
    std::fclose(plain_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::FILE* plain() const { return plain_; }

 private:
  fs::path dir_;
  std::FILE* plain_ = nullptr;
};

void BM_TraceLineOverFprintf(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  static TraceRun run;
  clock::duration traced{};
  clock::duration plain{};
  int n = 0;
  for (auto _ : state) {
    ++n;
    const auto t0 = clock::now();
    TRACE(CACHE, "Storing part %d of page %s", n, "http://host/bench.tml");
    const auto t1 = clock::now();
    std::fprintf(run.plain(), "12:00:00.000  CACHE      Storing part %d of page %s\n", n, "http://host/bench.tml");
    std::fflush(run.plain());
    const auto t2 = clock::now();
    traced += t1 - t0;
    plain += t2 - t1;
  }
  state.counters["trace_over_fprintf"] =
      plain.count() > 0 ? static_cast<double>(traced.count()) / static_cast<double>(plain.count()) : 0.0;
}
BENCHMARK(BM_TraceLineOverFprintf);

}  // namespace
