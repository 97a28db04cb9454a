// One EMV payment on the simulated reader and kernel as the chip-card
// parser runs it for a page, from application selection to the first
// decision: "init_app" with the card inserted (the candidates), then
// "final_select", "get_cvm" up to the end of the card's rule (no cardholder
// verification) and "risk_mgmt" (the first generate-AC: "online"). The card
// and the terminal share 1, 4 or 16 applications; all but the last by
// priority answer the final SELECT as blocked, so final selection tries
// every candidate in turn, and the terminal's rows select by the AID's
// start, so that the chosen one is found by the second search of the table
// (exact, then partial). The floor, timed in the same iteration: one read of
// the terminal's application table "iab" (one row per shared application)
// with that search, what final selection must do once.
// "payment_over_table_read" is the time ratio. Goals: final selection reads
// the table once whatever the candidates and searches
// ("app_table_reads_per_selection", the opens of "iab" during final
// selection as the host sees them, is 1 at every size; the whole payment's
// are "app_table_reads_per_payment"), and the ratio grows far slower than
// the candidates: at most 2 x from 1 to 16.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_cpu_clock.h"
#include "bench/browser/parsers/bench_file_opens.h"
#include "bench/browser/parsers/bench_quiet_trace.h"
#include "browser/cfgm/cfgm_files.h"
#include "browser/parsers/icc/icc_records.h"
#include "browser/parsers/icc/icc_table_reader.h"
#include "platforms/terminal/filemngt/file_op.h"
#include "tests/browser/parsers/icc_flow/icc_fixture.h"
#include "utils/files/file_io.h"

namespace {

using BenchAid = std::vector<uint8_t>;

// The terminal's row `i`: A000000003 20 i, for selection by its start.
BenchAid bench_terminal_aid(int i) {
  return {0xA0, 0x00, 0x00, 0x00, 0x03, 0x20, static_cast<uint8_t>(i)};
}

// The card's application under row `i`: the row's AID and one byte more,
// so that final selection finds its row only by the second, partial search.
BenchAid bench_card_aid(int i) {
  BenchAid aid = bench_terminal_aid(i);
  aid.push_back(0x01);
  return aid;
}

// The tests' chip-card set-up, run by hand: a fresh store, the parser open
// on the simulated kernel, an active service with a chip-card
// configuration, and the page's amount.
class BenchEmvPayment : public IccParserTest {
 public:
  void TestBody() override {}
  void start(int shared) {
    bench_quiet_trace();
    SetUp();
    if (HasFailure() || FileOpFileMkDir("c:/cfgm") != 0) std::abort();
    bench_quiet_trace();  // again: SetUp gives the trace the tests' sinks
    service_info* s = active_service();
    if (s == nullptr) std::abort();
    service_set_current_id(s->id.c_str());
    set("payment.trans_type", "debit");
    set("payment.amount", 1000);
    terminal_tables(shared);
    card(shared);
    // Configuration arrived: the terminal's AIDs go to the kernel.
    if (run("init") != 0 || HasFailure()) std::abort();
  }
  void stop() { TearDown(); }

  const std::filesystem::path& root() const { return root_; }

  // The application the payment ends with, as a key of the table.
  emv_card_appl last_key() const {
    emv_card_appl key{};
    key.aid_length = static_cast<uint8_t>(last_.size());
    std::memcpy(key.aid, last_.data(), last_.size());
    return key;
  }

  // Card inserted to the first decision, timed by `clock` apart from the
  // step `between` runs before and after final selection: 0, or what failed.
  template <typename Clock, typename Between>
  static int pay(typename Clock::duration& took, Between between) {
    uint32_t mask = 0;
    card_parser_cmd* init_app = icc_emv_card_parser.getcmd("init_app");
    auto t0 = Clock::now();
    if (init_app->do_parser(0, &mask) != 0) return 1;
    icc_insert("bench");
    async_res res{};
    res.type = ASYNC_RES_SMC;
    if (init_app->parse_result(&res) != 0) return 2;
    auto t1 = Clock::now();
    took += t1 - t0;
    between();
    t0 = Clock::now();
    if (run("final_select") != 0) return 3;
    t1 = Clock::now();
    took += t1 - t0;
    between();
    t0 = Clock::now();
    put_text("card.parser.cvm", "");
    if (run("get_cvm") != 0) return 4;
    put_text("card.parser.cvr", "ok");
    if (run("get_cvm") != 0) return 5;
    if (obj().state != RISK_MGM_STATE) return 6;
    if (run("risk_mgmt") != 0) return 7;
    t1 = Clock::now();
    took += t1 - t0;
    return text("card.parser.verdict") == "online" ? 0 : 8;
  }

  // The card out and the kernel ready for the next one, as the tests do;
  // the store committed as between screens, which saves the counter that
  // gives the kernel its transaction sequence numbers.
  static int end() {
    icc_emv_reset();
    icc_remove();
    return VarlibCommit(system_scope);
  }

 private:
  // The terminal's application table of the shared applications, all of
  // provider 1, each selected by its start.
  void terminal_tables(int shared) {
    std::vector<emv_card_appl> rows;
    for (int i = 0; i < shared; ++i) {
      const BenchAid aid = bench_terminal_aid(i);
      emv_card_appl a{};
      a.provider_key[0] = 1;
      a.live_flag = 1;
      a.selection_appli_flag = 1;
      a.aid_length = static_cast<uint8_t>(aid.size());
      std::memcpy(a.aid, aid.data(), aid.size());
      a.priority_index = 1;
      rows.push_back(a);
    }
    write_table("iab", rows.data(), rows.size() * sizeof(emv_card_appl));
    emv_card_provider provider{};
    provider.key[0] = 1;
    provider.ddol_length = 3;  // the kernel needs a default DDOL
    provider.ddol[0] = 0x9F;
    provider.ddol[1] = 0x37;
    provider.ddol[2] = 0x04;
    write_table("icb", &provider, sizeof provider);
  }
  static void write_table(const char* table, const void* bytes, std::size_t size) {
    char path[CFGM_PATH_SIZE] = {};
    if (cfgm_file_name(table, nullptr, path, sizeof path) != 0 ||
        file_write(path, bytes, static_cast<uint32_t>(size)) != 0)
      std::abort();
  }

  static void replace(tlv* item, const BenchAid& bytes) {
    item->length = static_cast<uint8_t>(bytes.size());
    item->value = std::make_unique<uint8_t[]>(bytes.size() + 1);
    std::memcpy(item->value.get(), bytes.data(), bytes.size());
  }

  // A card with a directory and the shared applications: the last one by
  // priority goes through, the others are blocked. Its rule asks for no
  // cardholder verification.
  void card(int shared) {
    auto* c = new icc_card;
    c->name = "bench";
    c->pse = 1;
    for (int i = 0; i < shared; ++i) {
      icc_app& a = icc_test::add_visa_app(*c);
      const BenchAid aid = bench_card_aid(i);
      replace(a.aid, aid);
      const bool last = i == shared - 1;
      a.prior->value[0] = last ? 2 : 1;
      a.status = last ? 0x9000 : 0x6283;
      replace(a.cvm_list, {0, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0x00});
      if (last) last_ = aid;
    }
    zuk::sim::icc_set_cards(c);
  }

  BenchAid last_;
};

int bench_iab_opens(BenchFileOpens& opens) {
  int n = 0;
  for (const auto& [name, count] : opens.take())
    if (name.ends_with("iab")) n += count;
  return n;
}

void BM_EmvPaymentOverTableRead(benchmark::State& state) {
  using clock = bench_cpu_clock;
  BenchEmvPayment payment;
  payment.start(static_cast<int>(state.range(0)));
  BenchFileOpens opens(bench_dir_of_file(payment.root(), "iab"));
  const emv_card_appl key = payment.last_key();
  clock::duration pay{};
  clock::duration floor{};
  int selection_reads = 0;
  int payment_reads = 0;
  for (auto _ : state) {
    clock::duration took{};
    int step = 0;
    const int rc = BenchEmvPayment::pay<clock>(took, [&] {
      const int n = bench_iab_opens(opens);
      payment_reads += n;
      // The opens after the step before final selection are final selection's.
      if (step++ == 1) selection_reads += n;
    });
    payment_reads += bench_iab_opens(opens);
    const auto t0 = clock::now();
    icc_table_reader applications(ICC_TABLE_APPLICATIONS);
    emv_card_appl found = key;
    int partial = 1;
    const int floor_rc = applications.find(&found, &partial);
    benchmark::DoNotOptimize(found);
    const auto t1 = clock::now();
    (void)bench_iab_opens(opens);
    if (BenchEmvPayment::end() != 0) {
      state.SkipWithError("the store's commit failed");
      break;
    }
    if (rc != 0 || floor_rc != 0) {
      // Kept: the message is reported after the run.
      static std::string why;
      why = "the payment failed at its step " + std::to_string(rc) + ", or the table read";
      state.SkipWithError(why.c_str());
      break;
    }
    pay += took;
    floor += t1 - t0;
    state.SetIterationTime(std::chrono::duration<double>(took).count());
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["payment_over_table_read"] =
      floor.count() > 0 ? static_cast<double>(pay.count()) / static_cast<double>(floor.count()) : 0.0;
  state.counters["app_table_reads_per_selection"] = iterations > 0 ? selection_reads / iterations : 0.0;
  state.counters["app_table_reads_per_payment"] = iterations > 0 ? payment_reads / iterations : 0.0;
  payment.stop();
}
BENCHMARK(BM_EmvPaymentOverTableRead)->Arg(1)->Arg(4)->Arg(16)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
