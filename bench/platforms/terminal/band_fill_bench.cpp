// A print band (384 dots, 1 bit each, as the renderer's print target) filled
// whole through the off-screen canvas against memset of the same bytes, both
// in each iteration and timed apart: "fill_over_memset" is the time ratio
// (goal: at most 2, half the speed of memset).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "platforms/terminal/hmiopt/hmi_canvas.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"

namespace {

void BM_PrintBandFillOverMemset(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  constexpr int16_t kDots = 384;
  const auto rows = static_cast<int16_t>(state.range(0));
  HmiCanv band{};
  if (HmiCanvInit(&band, kDots, rows, 1, 0) != 0) {
    state.SkipWithError("no canvas");
    return;
  }
  const std::size_t bytes = static_cast<std::size_t>(kDots / 8) * static_cast<std::size_t>(rows);
  clock::duration fill{};
  clock::duration plain{};
  bool black = true;
  for (auto _ : state) {
    const auto t0 = clock::now();
    HmiCanvRect(&band, 0, 0, kDots, rows, black ? COLOR_BLACK : COLOR_WHITE, nullptr, 0);
    benchmark::ClobberMemory();
    const auto t1 = clock::now();
    std::memset(band.bm, black ? 0xFF : 0x00, bytes);
    benchmark::ClobberMemory();
    const auto t2 = clock::now();
    fill += t1 - t0;
    plain += t2 - t1;
    black = !black;
  }
  state.counters["fill_over_memset"] =
      plain.count() > 0 ? static_cast<double>(fill.count()) / static_cast<double>(plain.count()) : 0.0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  HmiCanvFree(&band);
}
BENCHMARK(BM_PrintBandFillOverMemset)->Arg(64);

}  // namespace
