// One authorised transaction appended to the record files of a service that
// holds 10, 100 or 1,000 stored ones (the larger in rotated files), against
// a plain append and flush of the same bytes to an open host file in the
// same iteration: "append_over_floor" is the time ratio (goal: at most 5,
// flat across the sizes). The benchmark's time is the append's alone. The
// service keeps its current file open between appends, as the floor does;
// before the file would rotate its used size is set back, outside the
// timing. The confirm step around the append is BM_ConfirmedSaleOverFlush's.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/browser/trans/trans_bench_disk.h"
#include "browser/trans/trans_rec.h"

namespace {

void BM_TransAppendOverFlush(benchmark::State& state) {
  bench_fill_records(static_cast<int>(state.range(0)));
  const std::vector<uint8_t> record = bench_record(0);
  state.counters["append_over_floor"] =
      bench_append_over_floor(state, [&record] { return transrec_addtrans(kBenchService, record); });
}
BENCHMARK(BM_TransAppendOverFlush)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
