// A confirmed sale stored whole, as the confirm step of a transaction screen
// stores it: its record, built from the variables, is appended to the
// record files of a service holding 10, 100 or 1,000 stored ones, then the
// sale joins the total of its type and currency in "reconcil.storage" and
// the transaction's data are committed (the store writes the scope's
// transaction-data file anew). The transaction's variables are declared as
// transaction data ("txnvar"), the class that commit writes. Timed in the
// same iteration against a plain append and flush of the record's bytes to
// an open host file: "sale_over_floor" is the time ratio, beside the
// append's alone (BM_TransAppendOverFlush, "append_over_floor"), which is
// the part that has a goal. The benchmark's time is the confirm's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "bench/browser/trans/trans_bench_disk.h"
#include "browser/services/services.h"
#include "browser/trans/trans.h"
#include "browser/trans/trans_steps.h"
#include "varlib/varlib.h"

namespace {

constexpr int kTxnClass = 1024;
constexpr int kPerms = 24;

bool declare(tml_scope* scope, const char* name, tml_variable_type type, const void* value) {
  return VarlibAddToScope(scope, name, type, value, type, kPerms, kTxnClass, nullptr) == 0;
}

// The store on the benchmarks' disk, with the service's scope holding the
// variables of an approved sale; started once.
tml_scope* sale_scope() {
  static tml_scope* scope = [] {
    (void)trans_disk();
    if (VarlibInit(0) != 0) std::abort();
    auto created = VarlibCreateScope(kBenchService);
    if (!created) std::abort();
    tml_scope* s = *created;
    service_set_current_id(kBenchService);
    const struct {
      const char* name;
      int32_t value;
    } ints[] = {{"transaction.id", 100000},          {"transaction.amount", 1250},
                {"transaction.amount2", 0},          {"transaction.minor", 2},
                {"transaction.errorcode", 0},        {"transaction.recon.startid", 100000},
                {"transaction.recon.endid", 100000}, {"transaction.recon.txncount", 0}};
    bool ok = true;
    for (const auto& i : ints) ok = declare(s, i.name, TML_VAR_INT, &i.value) && ok;
    const char* const texts[][2] = {{"transaction.type", "00"},
                                    {"transaction.currency", "978"},
                                    {"transaction.authcode", "A1B2C3"},
                                    {"transaction.errormessage", "Approved by the card issuer, thank you"}};
    for (const auto& text : texts) ok = declare(s, text[0], TML_VAR_STRING, text[1]) && ok;
    const tml_datetime when{2026, 12, 13, 16, 30, 0, 0, 0};
    ok = declare(s, "transaction.date", TML_VAR_DATE, &when) && ok;
    ok = declare(s, "reconcil.storage", TML_VAR_OPAQUE, nullptr) && ok;
    if (!ok || VarlibCommit(s) < 0) std::abort();
    return s;
  }();
  return scope;
}

void BM_ConfirmedSaleOverFlush(benchmark::State& state) {
  tml_scope* scope = sale_scope();
  bench_fill_records(static_cast<int>(state.range(0)));
  state.counters["sale_over_floor"] =
      bench_append_over_floor(state, [scope] { return txn_confirm(scope, TXN_CONF_AUTHORIZED); });
}
BENCHMARK(BM_ConfirmedSaleOverFlush)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
