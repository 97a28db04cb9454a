// A display screen of about 32 KiB of text, variables, rules and blocks:
// opened, its content built, laid out and drawn on the display, then closed.
// Goal: under 1 ms a screen in a release build.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/varlib/bench_store.h"
#include "browser/http/http_cache.h"
#include "browser/rnm/rnm.h"
#include "browser/services/services.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/terminal/hmiopt/hmi_display.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "tests/browser/rnm/scr_image_builder.h"
#include "tools/scrlgen/scrl_bitmaps.h"

namespace {

// The fetch hook answers this exact string only, fragment included, so the benchmark has to open
// the screen with the same constant.
constexpr char kPage[] = "http://host/bench.tml#s";
// Kept at namespace scope because the fetch hook is a lambda without captures and can reach the
// image no other way.
std::vector<uint8_t> g_image;

void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Paragraphs of text and variables in blocks, a rule between each, up to
// about `size` bytes.
std::vector<uint8_t> screen_image(std::size_t size) {
  ScrImage img(DISPLAY_SCREEN);
  img.screen_props();
  img.section(SCR_HDR_BODY);
  // Starts a block and returns the position of its 16-bit end field. The caller adds the content
  // and then passes that position to patch16_here, so blocks nest as long as each one is patched
  // after its last item.
  const auto block = [&] {
    img.u8(SCR_TAG_BLOCK);
    const std::size_t end = img.reserve16();
    img.u8(15);
    for (int i = 0; i < 8; ++i) img.u16(2);
    img.u16(0xFFFF).u16(0xFFFF).str("").u8(0);
    return end;
  };
  const auto format = [&] { img.u8(0).u8(15).u8(0).u8(3 << 3).u8(0).u16(0xFFFF).u16(0xFFFF); };
  const std::size_t root_end = block();
  int n = 0;
  // A pass starts only with more than 400 bytes left, which is more than one paragraph block
  // takes, so the image stays near but below the limit: for 32768 bytes the last pass starts
  // before offset 32368.
  while (img.here() + 400 < size) {
    const std::size_t end = block();
    img.u8(SCR_TAG_TEXT);
    format();
    img.str("Paragraph " + std::to_string(++n) +
            ": the terminal shows the amount, the card holder checks it and confirms with the green key.");
    img.u8(SCR_TAG_GETVAR);
    format();
    img.str("amount").vr_none();
    img.u8(SCR_TAG_HR).u16(0xFFFF).u16(0xFFFF);
    img.patch16_here(end);
  }
  // The root block is patched last, since its end must lie behind all the paragraph blocks inside
  // it.
  img.patch16_here(root_end);
  return img.done();
}

class BenchDisplay {
 public:
  BenchDisplay() : store_("rnmbench") {
    namespace fs = std::filesystem;
    fs::create_directories("font");
    for (const auto& entry : fs::directory_iterator(ZUK_FONT_DIR))
      fs::copy_file(entry.path(), fs::path("font") / entry.path().filename(), fs::copy_options::overwrite_existing);
    fs::create_directories("images");
    for (const auto& bitmap : zuk::scrlgen::kArrowBitmaps)
      write_file(fs::path("images") / std::string(bitmap.name), zuk::scrlgen::arrow_bitmap_file(bitmap));
    etl.model = 8550;
    if (init_hmi() != 0 || HmiDisplayOpen(0) != 0 || HmiGraphicInitAll(0) != 0) std::abort();
    service_set_current_id("BENCH");
    const char* amount = "42.00 EUR";
    // The name matches the one the GETVAR items of the screen image refer to.
    if (VarlibAddToScope(store_.scope(), "amount", TML_VAR_STRING, amount, TML_VAR_STRING, 24, 256, nullptr) != 0)
      std::abort();
    g_image = screen_image(32 * 1024);
    // Returns the byte count, or -32402 for another URI. Each fetch hands out a fresh malloc copy
    // and keeps no pointer to it, so g_image stays intact for the next one.
    http_set_fetch_hooks({nullptr, [](const char* uri, uint8_t** data) {
                            if (std::strcmp(uri, kPage) != 0) return -32402;
                            *data = static_cast<uint8_t*>(std::malloc(g_image.size()));
                            std::memcpy(*data, g_image.data(), g_image.size());
                            return static_cast<int>(g_image.size());
                          }});
  }

 private:
  BenchStore store_;
};

void BM_DisplayScreen32K(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles the
  // iteration count; the set-up then runs once, outside the timed loop.
  static BenchDisplay display;
  for (auto _ : state) {
    rnm_cx* cx = RnmInit(kPage);
    if (cx == nullptr || RnmLoadContent(cx) != 0) std::abort();
    benchmark::DoNotOptimize(RnmRender(cx, RNM_RENDER, nullptr));
    if (RnmErrno() != 0) std::abort();
    RnmClose(cx);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_image.size()));
}
BENCHMARK(BM_DisplayScreen32K)->Unit(benchmark::kMicrosecond);

}  // namespace
