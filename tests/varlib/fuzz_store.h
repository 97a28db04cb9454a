// The store of a fuzz entry point: started once, in a scratch directory of
// its own that goes at exit, with the trace silent and a current service
// "svc" whose scope is open. Null when a step fails: the entry point then
// aborts, so that a set-up that stops working never passes as a clean run.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "browser/services/services.h"
#include "platforms/simulator/simulation/psy_file_state.h"
#include "tests/utils/tracelog/fuzz_quiet_trace.h"
#include "utils/common/common_globals.h"
#include "varlib/varlib.h"

namespace zuk_fuzz {

// A broken promise of the reader under test: said, then the run aborts.
inline void expect(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

inline std::filesystem::path& store_root() {
  static std::filesystem::path root;
  return root;
}

inline tml_scope* start_store(const char* name) {
  namespace fs = std::filesystem;
  std::string dir = (fs::temp_directory_path() / (std::string(name) + "XXXXXX")).string();
  if (mkdtemp(dir.data()) == nullptr) return nullptr;
  store_root() = dir;
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(store_root(), ec);
  });
  fs::current_path(dir);
  zuk::sim::psy_file_reset();
  mainTaskID = 0;
  tracelog().reset();
  quiet_trace();
  if (VarlibInit(0) != 0) return nullptr;
  service_set_current_id("svc");
  auto scope = VarlibCreateScope("svc");
  return scope ? *scope : nullptr;
}

// Variables of every type under the names the seeds use, set to their first
// values: declared the first time, written back on later calls, so that each
// input meets the same store. False when the store refuses one.
inline bool set_samples(tml_scope* scope) {
  static const int32_t ints[] = {40, 2, 7, 0};
  static const char* const int_names[] = {"n", "k", "x", "count"};
  static const char* const texts[][2] = {{"s", "ABCDE"}, {"list", "a;b;c"}, {"out", "old"},   {"t", "%1"},
                                        {"u", ""},      {"ok", "yes"},     {"first", "a"}, {"hit", "ABC"}};
  static uint8_t bytes[] = {0x00, 0x01, 0xFF};
  static const tml_opaque blob{sizeof bytes, bytes};
  static const tml_datetime dates[] = {{2012, 1, 31, 23, 30, 0, 0, 2}, {2012, 5, 24, 10, 0, 0, 0, 2},
                                       {2012, 5, 24, 8, 0, 0, 0, 0}};
  static const char* const date_names[] = {"when", "ten", "eight_gmt"};
  const auto set = [scope](const char* name, tml_variable_type type, const void* value) {
    if (VarlibExists(scope, name, 1) == 1) return VarlibWrite(scope, name, value) >= 0;
    return VarlibAddToScope(scope, name, type, value, type, 24, 256, nullptr) == 0;
  };
  bool ok = true;
  for (std::size_t i = 0; i < std::size(ints); ++i) ok = set(int_names[i], TML_VAR_INT, &ints[i]) && ok;
  for (const auto& text : texts) ok = set(text[0], TML_VAR_STRING, text[1]) && ok;
  ok = set("blob", TML_VAR_OPAQUE, &blob) && ok;
  for (std::size_t i = 0; i < std::size(dates); ++i) ok = set(date_names[i], TML_VAR_DATE, &dates[i]) && ok;
  return ok;
}

}  // namespace zuk_fuzz
