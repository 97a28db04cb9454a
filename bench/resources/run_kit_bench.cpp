// The run kit's goals, in a release build:
// - cold start: the simulator started on a fresh program directory (offscreen)
//   until it draws its first screen; goal under 500 ms, peak resident memory
//   under 60 MB;
// - a key press to the redrawn display, on the embedded start page and its
//   menu; goal under 10 ms;
// - the page road: a page of 32 KiB compiled into the cache, its first screen
//   loaded, laid out and drawn; goal under 2 ms, and at most twice the
//   compile of the same page alone (BM_CompileRoad32K); the page road of a
//   one-screen page under 1 KiB at most 0.6 of that of the 32 KiB page.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/resources/bench_terminal.h"
#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/http/cache.h"
#include "browser/rnm/rnm.h"
#include "browser/tmlparse/page_cache.h"
#include "browser/tmlparse/tml_compile.h"
#include "peripherals/peripheral/peripheral.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A copy of the program directory as the build lays it out, with the program.
fs::path fresh_program_dir(const fs::path& root) {
  fs::remove_all(root);
  fs::create_directories(root / "tmp");
  for (const char* sub : {"emb", "font", "images", "common"})
    fs::copy(fs::path(ZUK_PROGRAM_DIR) / sub, root / sub, fs::copy_options::recursive);
  fs::remove(root / "common/cv.xml");
  const fs::path program(ZUKSIM_PROGRAM);
  std::error_code ec;
  fs::create_hard_link(program, root / program.filename(), ec);
  if (ec) fs::copy_file(program, root / program.filename());
  return root / program.filename();
}

// The trace line the renderer writes as it starts drawing a screen.
constexpr char kDrawing[] = "Target canvas direct mode init";

long peak_rss_kib(pid_t pid) {
  std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

void BM_ColdStartToFirstScreen(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / ("zuk_coldstart_" + std::to_string(::getpid()));
  long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path program = fresh_program_dir(root);
    const fs::path trace = root / "trace.txt";
    state.ResumeTiming();
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (std::freopen(trace.c_str(), "w", stderr) == nullptr || ::dup2(::fileno(stderr), STDOUT_FILENO) < 0)
        ::_exit(120);
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::setenv("ZUK_SIM_UNATTENDED", "1", 1);
      ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(121);
    }
    bool drawn = false;
    for (int i = 0; i < 20000 && !drawn; ++i) {
      drawn = read_file(trace).find(kDrawing) != std::string::npos;
      if (!drawn) std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    state.PauseTiming();
    peak = std::max(peak, peak_rss_kib(pid));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    if (!drawn) {
      state.SkipWithError("no screen was drawn");
      break;
    }
    state.ResumeTiming();
  }
  fs::remove_all(root);
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_ColdStartToFirstScreen)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

struct RunStopped {};

std::string current_uri() {
  auto v = cvbr_var_text(system_scope, "cvbr.current_uri");
  return v ? *v : std::string();
}

void BM_KeyPressToRedrawnDisplay(benchmark::State& state) {
  BenchTerminal& t = bench_terminal();
  std::string shown;
  bool to_menu = true;
  int idle = 0;
  bool done = false;
  t.pump.during_wait = [&](int) {
    const std::string now = current_uri();
    if (now == shown) {
      if (++idle > 2000) throw RunStopped{};  // a key that led nowhere
      return;
    }
    idle = 0;
    shown = now;
    if (!state.KeepRunning()) {
      done = true;
      throw RunStopped{};
    }
    sim_key_pressed(0, to_menu ? '1' : '5');
    to_menu = !to_menu;
  };
  try {
    (void)CvbrRun(CVBR_EMBEDDED_URI, nullptr, 0, nullptr, 0);
  } catch (const RunStopped&) {
  }
  t.pump.during_wait = nullptr;
  // The run was left from its wait, before it closed its devices.
  (void)peripheral_close(1);
  if (!done) {
    state.SkipWithError("a key press drew nothing, or the run ended");
    while (state.KeepRunning()) {
    }
  }
}
// One run of the browser serves every iteration: a fixed count, so that the
// function is entered once.
BENCHMARK(BM_KeyPressToRedrawnDisplay)->Iterations(400)->Unit(benchmark::kMicrosecond);

// A page compiled into the cache (its screens written to the cache's files),
// its first screen loaded, laid out and drawn on the opened display.
void page_road(benchmark::State& state, const char* case_name) {
  (void)bench_terminal();
  const tml_case_doc& page = road_case(case_name);
  const std::string uri = "emb://" + std::string(case_name) + ".tml";
  cache_elem* elem = cache_find_by_uri(uri.c_str(), "SYST");
  if (elem == nullptr) {
    state.SkipWithError("the page was not installed");
    return;
  }
  // Power-on leaves the display closed; a run opens it before it draws.
  if (peripheral_init(1) != 0) {
    state.SkipWithError("the display does not open");
    return;
  }
  const std::string first_screen = uri + "#s1";
  std::vector<uint8_t> copy;
  for (auto _ : state) {
    copy.assign(page.bytes, page.bytes + page.size);
    if (cache_store(elem, copy.data(), static_cast<uint32_t>(copy.size())) != 0 || cache_update(elem) != 0) {
      state.SkipWithError("the page does not compile");
      return;
    }
    if (const char* failed = draw_screen(first_screen.c_str())) {
      state.SkipWithError(failed);
      break;
    }
  }
  (void)peripheral_close(1);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size));
  state.counters["page_bytes"] = static_cast<double>(page.size);
}

void BM_PageRoad32K(benchmark::State& state) { page_road(state, "road"); }
BENCHMARK(BM_PageRoad32K)->Unit(benchmark::kMicrosecond);

void BM_PageRoad1K(benchmark::State& state) { page_road(state, "small"); }
BENCHMARK(BM_PageRoad1K)->Unit(benchmark::kMicrosecond);

// The compiler alone over the same 32 KiB page, in the same terminal: its
// screens handed to nowhere instead of the cache's files.
void BM_CompileRoad32K(benchmark::State& state) {
  (void)bench_terminal();
  const tml_case_doc& page = road_case("road");
  const auto cached = page_cache_store_part.install([](cache_elem*, const char*, const void*, uint32_t) { return 0; });
  std::vector<uint8_t> copy;
  for (auto _ : state) {
    copy.assign(page.bytes, page.bytes + page.size);
    list_head links;
    list_init(&links);
    const int rc = tml_parse_tml(copy.data(), copy.size(), "emb://road.tml", &links, nullptr);
    tml_free_links(&links);
    if (rc < 0) {
      state.SkipWithError("the page does not compile");
      break;
    }
  }
  page_cache_store_part.install(cached);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size));
}
BENCHMARK(BM_CompileRoad32K)->Unit(benchmark::kMicrosecond);

}  // namespace
