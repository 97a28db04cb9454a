// The browser powered on in-process on the simulated display of a model
// 8550, over the laid-out program directory and the encoded pages of
// tml/road.tml in its embedded storage, with a virtual clock for its waits:
// one for the whole benchmark program.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "browser/cvbr/engine/cvbr_main.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/rnm/rnm.h"
#include "platforms/simulator/gui/glue/sim_windows.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "platforms/simulator/simulation/psy_file_state.h"
#include "tests/platforms/simulator/simulation/fake_event_pump.h"
#include "tml_cases.h"
#include "utils/common/common_globals.h"

class BenchTerminal {
 public:
  BenchTerminal() : root_(std::filesystem::temp_directory_path() / ("zuk_runkit_" + std::to_string(::getpid()))) {
    namespace fs = std::filesystem;
    fs::remove_all(root_);
    fs::create_directories(root_);
    for (const char* sub : {"emb", "font", "images"})
      fs::copy(fs::path(ZUK_PROGRAM_DIR) / sub, root_ / sub, fs::copy_options::recursive);
    for (const tml_case_doc& c : tml_case_docs)
      std::ofstream(root_ / "emb" / (std::string(c.name) + ".tml"), std::ios::binary)
          .write(reinterpret_cast<const char*>(c.bytes), static_cast<std::streamsize>(c.size));
    fs::current_path(root_);
    zuk::sim::psy_file_reset();
    sim_set_event_pump(&pump);
    etl.model = 8550;
    if (init_hmi() != 0 || CvbrPowerOn() != 0) std::abort();
    if (cvbr_var_set_text(system_scope, "terminal.password", "bench") != 0) std::abort();
    // The trace is written as in the program, but nowhere to be read.
    if (std::freopen("/dev/null", "w", stderr) == nullptr) std::abort();
  }
  ~BenchTerminal() {
    CvbrTerminate();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  BenchTerminal(const BenchTerminal&) = delete;
  BenchTerminal& operator=(const BenchTerminal&) = delete;

  FakeEventPump pump;

 private:
  std::filesystem::path root_;
};

// The program's one terminal, powered on at first use.
inline BenchTerminal& bench_terminal() {
  static BenchTerminal t;
  return t;
}

// An encoded page of tml/road.tml by its case name; aborts when there is none.
inline const tml_case_doc& road_case(std::string_view name) {
  for (const tml_case_doc& c : tml_case_docs)
    if (name == c.name) return c;
  std::abort();
}

// The screen `uri` loaded, laid out and drawn on the opened display: null,
// or what failed.
inline const char* draw_screen(const char* uri) {
  rnm_cx* cx = RnmInit(uri);
  if (cx == nullptr || RnmLoadContent(cx) != 0) {
    if (cx != nullptr) RnmClose(cx);
    return "the screen does not load";
  }
  benchmark::DoNotOptimize(RnmRender(cx, RNM_RENDER, nullptr));
  const int drawn = RnmErrno();
  RnmClose(cx);
  return drawn != 0 ? "the screen does not draw" : nullptr;
}
