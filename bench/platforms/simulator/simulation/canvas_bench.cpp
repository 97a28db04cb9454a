// A full-screen redraw of a 240 x 320 8-bit canvas as a page draws it:
// cleared, a filled rectangle behind each of 20 text lines, an outline, and
// the lines' text in the built-in font.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "platforms/simulator/simulation/api/hmi_op.h"

namespace {

void BM_CanvasFullScreenRedraw(benchmark::State& state) {
  Canvas* canvas = nullptr;
  if (hmiOpCreateCanvas(&canvas, 240, 320, 0) != 0) {
    state.SkipWithError("no canvas");
    return;
  }
  GC gc{};
  gc.background = 255;
  gc.textMode = TextModeImage;
  static constexpr char kLine[] = "Amount EUR 1234.56 ok";  // 21 cells: 168 pixels
  for (auto _ : state) {
    hmiOpClearCanvas(canvas, &gc);
    for (int line = 0; line < 20; ++line) {
      const auto y = static_cast<Coord>(line * 16);
      gc.rectType = RectTypeFilled;
      gc.foreground = static_cast<Color>(40 + line);
      hmiOpDrawRect(canvas, &gc, 0, y, 240, 16);
      gc.rectType = RectTypeEmpty;
      gc.foreground = 0;
      hmiOpDrawRect(canvas, &gc, 2, static_cast<Coord>(y + 1), 236, 14);
      hmiOpDrawText(canvas, &gc, 8, static_cast<Coord>(y + 15), kLine, sizeof kLine - 1);
    }
    benchmark::DoNotOptimize(canvas->bm);
  }
  state.SetItemsProcessed(state.iterations() * 240 * 320);
  state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 240 * 320,
                                                  benchmark::Counter::kIsRate);
  hmiOpDisposeCanvas(canvas);
}
BENCHMARK(BM_CanvasFullScreenRedraw);

// A full-canvas filled rectangle against memset of the same bytes, both in
// each iteration and timed apart; "fill_over_memset" is the time ratio (goal:
// at most 2, half the speed of memset). Arguments: width, height, palette.
void BM_FillOverMemset(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  const auto w = static_cast<Dimen>(state.range(0));
  const auto h = static_cast<Dimen>(state.range(1));
  Canvas* canvas = nullptr;
  if (hmiOpCreateCanvas(&canvas, w, h, static_cast<Color>(state.range(2))) != 0) {
    state.SkipWithError("no canvas");
    return;
  }
  const std::size_t bytes = static_cast<std::size_t>(h) * ((static_cast<std::size_t>(w) * canvas->depth + 7) / 8);
  GC gc{};
  gc.rectType = RectTypeFilled;
  clock::duration fill{};
  clock::duration plain{};
  Color colour = 1;
  for (auto _ : state) {
    gc.foreground = colour;
    const auto t0 = clock::now();
    hmiOpDrawRect(canvas, &gc, 0, 0, w, h);
    benchmark::ClobberMemory();
    const auto t1 = clock::now();
    std::memset(canvas->bm, colour, bytes);
    benchmark::ClobberMemory();
    const auto t2 = clock::now();
    fill += t1 - t0;
    plain += t2 - t1;
    colour = colour == 1 ? 0 : 1;
  }
  state.counters["fill_over_memset"] =
      plain.count() > 0 ? static_cast<double>(fill.count()) / static_cast<double>(plain.count()) : 0.0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  hmiOpDisposeCanvas(canvas);
}
// The display's 240 x 320 at 8 bits, and a 384-dot band of 1-bit paper.
BENCHMARK(BM_FillOverMemset)->Args({240, 320, 256})->Args({384, 64, 2});

}  // namespace
