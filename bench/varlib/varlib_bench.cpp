// Reads and writes of integer and string variables in a scope of 1000
// variables, beside the same operations on a std::map of texts, and the time
// to save and load that scope.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/varlib/bench_store.h"
#include "varlib/var_files.h"
#include "varlib/varlib.h"

namespace {

constexpr int kVariables = 1000;  // half integers, half strings
constexpr int kHalf = kVariables / 2;

// Makes kHalf distinct names in scattered order: 7919 shares no factor with 10000, so the numbers
// cannot repeat within 500 steps. They run 0000, 7919, 5838, and so neither insertion nor the
// reading loops follow alphabetical order.
std::vector<std::string> names(const char* prefix) {
  std::vector<std::string> out;
  for (int i = 0; i < kHalf; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s.var%04d", prefix, i * 7919 % 10000);
    out.emplace_back(name);
  }
  return out;
}

const std::vector<std::string> kIntNames = names("cvbr.int");
const std::vector<std::string> kStringNames = names("cvbr.text");

// The run's store, with one service scope of 1000 variables. They are
// volatile: a changed non-volatile variable also writes a trace line, which
// would be timed instead.
class Store : public BenchStore {
 public:
  // The base class has opened the store and made the scope before this body runs, so scope() is
  // ready. Variable i of each half holds i, as a number or as "value i", the same contents
  // text_map() gives the map.
  Store() : BenchStore("varlibbench") {
    for (int i = 0; i < kHalf; ++i) {
      const int32_t n = i;
      const std::string text = "value " + std::to_string(i);
      VarlibAddToScope(scope(), kIntNames[i].c_str(), TML_VAR_INT, &n, TML_VAR_INT, 24, 1, nullptr);
      VarlibAddToScope(scope(), kStringNames[i].c_str(), TML_VAR_STRING, text.c_str(), TML_VAR_STRING, 24, 1,
                       nullptr);
    }
    if (VarlibCommit(scope()) != 0) std::abort();
  }
};

// Built on the first call and shared by the benchmarks after it, so values written by one stay for
// the next. Callers fetch it before their timed loop, which keeps the setup out of the figures.
Store& store() {
  static Store s;
  return s;
}

// The map's counterpart of Store: the same 1000 names, with integers kept as decimal text, so that
// the integer benchmarks on the map also pay for conversion.
std::map<std::string, std::string>& text_map() {
  static std::map<std::string, std::string> m = [] {
    std::map<std::string, std::string> out;
    for (int i = 0; i < kHalf; ++i) {
      out[kIntNames[i]] = std::to_string(i);
      out[kStringNames[i]] = "value " + std::to_string(i);
    }
    return out;
  }();
  return m;
}

void BM_VarlibReadInt(benchmark::State& state) {
  tml_scope* scope = store().scope();
  int i = 0;
  int64_t sum = 0;
  for (auto _ : state) {
    auto value = VarlibRead(scope, kIntNames[i].c_str());
    // The read gives an untyped pointer; the cast holds because the names in kIntNames were added
    // as TML_VAR_INT.
    sum += *static_cast<const int32_t*>(*value);
    // Moves to another name each time and wraps from 499 to 0, so a run does not keep looking up a
    // single variable.
    i = (i + 1) % kHalf;
  }
  // Using the sum after the loop keeps the compiler from dropping the reads.
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_VarlibReadInt);

void BM_MapReadInt(benchmark::State& state) {
  const auto& m = text_map();
  int i = 0;
  int64_t sum = 0;
  for (auto _ : state) {
    const std::string& text = m.find(kIntNames[i])->second;
    int32_t n = 0;
    std::from_chars(text.data(), text.data() + text.size(), n);
    sum += n;
    i = (i + 1) % kHalf;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_MapReadInt);

void BM_VarlibReadString(benchmark::State& state) {
  tml_scope* scope = store().scope();
  int i = 0;
  for (auto _ : state) {
    auto value = VarlibRead(scope, kStringNames[i].c_str());
    benchmark::DoNotOptimize(*value);
    i = (i + 1) % kHalf;
  }
}
BENCHMARK(BM_VarlibReadString);

void BM_MapReadString(benchmark::State& state) {
  const auto& m = text_map();
  int i = 0;
  for (auto _ : state) {
    const char* text = m.find(kStringNames[i])->second.c_str();
    benchmark::DoNotOptimize(text);
    i = (i + 1) % kHalf;
  }
}
BENCHMARK(BM_MapReadString);

void BM_VarlibWriteInt(benchmark::State& state) {
  tml_scope* scope = store().scope();
  int i = 0;
  int32_t n = 0;
  for (auto _ : state) {
    // Counting up makes a variable's value differ from lap to lap: the first name gets 1, then 501
    // one lap later.
    ++n;
    benchmark::DoNotOptimize(VarlibWrite(scope, kIntNames[i].c_str(), &n));
    i = (i + 1) % kHalf;
  }
  // Commits the run's writes once, after the timed loop, so the figure covers VarlibWrite alone.
  VarlibCommit(scope);
}
BENCHMARK(BM_VarlibWriteInt);

void BM_MapWriteInt(benchmark::State& state) {
  auto& m = text_map();
  int i = 0;
  int32_t n = 0;
  for (auto _ : state) {
    ++n;
    // Room for the longest int32_t, "-2147483648" with 11 characters. to_chars writes no
    // terminator, so the text is assigned by its end pointer.
    char text[12];
    const auto end = std::to_chars(text, text + sizeof text, n).ptr;
    m.find(kIntNames[i])->second.assign(text, end);
    i = (i + 1) % kHalf;
  }
}
BENCHMARK(BM_MapWriteInt);

void BM_VarlibWriteString(benchmark::State& state) {
  tml_scope* scope = store().scope();
  const char* values[] = {"first text value", "second text value"};
  int i = 0;
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(VarlibWrite(scope, kStringNames[i].c_str(), values[k]));
    i = (i + 1) % kHalf;
    // Switches the text after each full lap: writes 0 to 499 store the first, 500 to 999 the
    // second. Within a run a variable is thus never given the text it was given a lap before.
    if (i == 0) k ^= 1;
  }
  VarlibCommit(scope);
}
BENCHMARK(BM_VarlibWriteString);

void BM_MapWriteString(benchmark::State& state) {
  auto& m = text_map();
  const char* values[] = {"first text value", "second text value"};
  int i = 0;
  int k = 0;
  for (auto _ : state) {
    m.find(kStringNames[i])->second = values[k];
    i = (i + 1) % kHalf;
    if (i == 0) k ^= 1;
  }
}
BENCHMARK(BM_MapWriteString);

// The whole scope written (three class files as one set) and read back.
void BM_SaveScope(benchmark::State& state) {
  tml_scope* scope = store().scope();
  for (auto _ : state) benchmark::DoNotOptimize(SaveScope(scope, VAR_CLASS_ALL));
}
BENCHMARK(BM_SaveScope)->Unit(benchmark::kMicrosecond);

void BM_LoadScope(benchmark::State& state) {
  tml_scope* scope = store().scope();
  // Saved untimed first, so that the load has files to read even when BM_SaveScope was filtered
  // out.
  SaveScope(scope, VAR_CLASS_ALL);
  for (auto _ : state) benchmark::DoNotOptimize(LoadScope(scope));
  state.counters["variables"] = static_cast<double>(scope->vars.size());
}
BENCHMARK(BM_LoadScope)->Unit(benchmark::kMicrosecond);

// Scopes of 100, 1000 and 10000 persistent variables (half integers, half
// strings), each in a service of its own: the cost of a save and of a load
// per variable ("per_var") should stay flat as the scope grows. Goal: a
// scope of 10000 loads in under 5 ms.
tml_scope* sized_scope(int count) {
  // The library may enter a benchmark function several times while it settles the iteration count,
  // and saving and loading share the sizes. Each scope is therefore built once per count and kept
  // here.
  static std::map<int, tml_scope*> scopes;
  if (const auto known = scopes.find(count); known != scopes.end()) return known->second;
  (void)store();
  const std::string service = "SZ" + std::to_string(count);
  // VarlibCreateScope needs the store opened, which the call to store() above ensures.
  auto made = VarlibCreateScope(service.c_str());
  if (!made) std::abort();
  tml_scope* scope = *made;
  for (int i = 0; i < count; ++i) {
    char name[32];
    // Five digits keep the names at one width, up to "sz.var09999" for the largest scope, so here
    // insertion order is also alphabetical, unlike in names().
    std::snprintf(name, sizeof name, "sz.var%05d", i);
    const std::string text = "value " + std::to_string(i);
    const int32_t n = i;
    // Even numbers become integers and odd ones strings: 0 is the integer 0, 1 the text "value 1".
    const int rc = i % 2 == 0 ? VarlibAddToScope(scope, name, TML_VAR_INT, &n, TML_VAR_INT, 24, 0, nullptr)
                              : VarlibAddToScope(scope, name, TML_VAR_STRING, text.c_str(), TML_VAR_STRING, 24, 0,
                                                 nullptr);
    if (rc != 0) std::abort();
  }
  // Leaves files on disk for BM_ScopeLoad, which can then run without BM_ScopeSave before it.
  if (SaveScope(scope, VAR_CLASS_ALL) < 0) std::abort();
  scopes[count] = scope;
  return scope;
}

// CPU time per variable, printed in seconds with their prefix ("0.5us").
void per_variable(benchmark::State& state, int count) {
  // The rate is count times iterations over CPU time, and kInvert turns it into time per variable:
  // a load of 1000 variables in 500 us shows as 0.5us.
  state.counters["per_var"] = benchmark::Counter(static_cast<double>(count),
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void BM_ScopeSave(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  tml_scope* scope = sized_scope(count);
  for (auto _ : state) {
    if (SaveScope(scope, VAR_CLASS_ALL) < 0) state.SkipWithError("the scope is not saved");
  }
  per_variable(state, count);
}
BENCHMARK(BM_ScopeSave)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ScopeLoad(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  tml_scope* scope = sized_scope(count);
  for (auto _ : state) {
    if (LoadScope(scope) < 0) state.SkipWithError("the scope is not loaded");
  }
  // Checked once after the loop, outside the timing: a load that reports success but leaves a
  // different number of variables would make the time per variable meaningless.
  if (scope->vars.size() != static_cast<std::size_t>(count)) state.SkipWithError("variables lost");
  per_variable(state, count);
}
BENCHMARK(BM_ScopeLoad)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
