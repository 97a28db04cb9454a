// A full-screen redraw of a 240 x 320 8-bit canvas as a page draws it:
// cleared, a filled rectangle behind each of 20 text lines, an outline, and
// the lines' text in the built-in font.
#include <benchmark/benchmark.h>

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

}  // namespace
