// Evaluation rates of "exp:" values: plain arithmetic, function calls,
// assignments, names read from the store, and growing expression lengths.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench/varlib/bench_store.h"
#include "utils/exp/exp.h"

namespace {

// The size of the run time's shared result buffer.
constexpr int kOutSize = 32768;

void evaluate(benchmark::State& state, const std::string& expr, tml_scope* scope) {
  static char out[kOutSize];
  for (auto _ : state) {
    const int rc = exp_cmd_line(expr.c_str(), out, kOutSize, scope);
    if (rc < 0) {
      state.SkipWithError("evaluation failed");
      break;
    }
    benchmark::DoNotOptimize(out[0]);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(expr.size()));
}

// The run's store, its service scope holding three integer variables.
class Store : public BenchStore {
 public:
  Store() : BenchStore("expbench") {
    declare("amount", 12500);
    declare("rate", 7);
    declare("fee", 150);
  }

 private:
  void declare(const char* name, int32_t value) {
    if (VarlibAddToScope(scope(), name, TML_VAR_INT, &value, TML_VAR_INT, 24, 512, nullptr) < 0) std::abort();
  }
};

Store& store() {
  static Store instance;
  return instance;
}

void BM_Arithmetic(benchmark::State& state) {
  evaluate(state, "1 + 2 * 3 - 4 / 2 + (5 - 3) * 7", nullptr);
}
BENCHMARK(BM_Arithmetic);

void BM_Functions(benchmark::State& state) {
  evaluate(state, "sqrt(16) + atan2(1, 1) * 4 + 2 ** 10 + fmod(17, 5)", nullptr);
}
BENCHMARK(BM_Functions);

void BM_AssignmentsAndConditional(benchmark::State& state) {
  evaluate(state, "a = 3, b = a * 2, c = b ** 2 - a, c > 10 ? c : b", nullptr);
}
BENCHMARK(BM_AssignmentsAndConditional);

// Every evaluation reads each name's value from the store afresh.
void BM_StoreNames(benchmark::State& state) {
  evaluate(state, "amount * rate / 100 + fee", store().scope());
}
BENCHMARK(BM_StoreNames);

void BM_UnknownNames(benchmark::State& state) {
  evaluate(state, "missing * other / 100 + absent", store().scope());
}
BENCHMARK(BM_UnknownNames);

// "1 + 1 + ... " with a comment every eight terms.
void BM_Length(benchmark::State& state) {
  std::string expr = "1";
  for (int64_t i = 1; i < state.range(0); ++i) expr += i % 8 == 0 ? " /* eight */ + 1" : " + 1";
  evaluate(state, expr, nullptr);
}
BENCHMARK(BM_Length)->RangeMultiplier(8)->Range(8, 4096);

}  // namespace
