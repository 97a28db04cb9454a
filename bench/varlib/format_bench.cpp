// Formatting and unformatting rates of the format engine: string and
// integer masks, date patterns, text being typed, and the casts that go
// through them. One run of the mask walk per iteration; the "Uncached" case
// parses the mask each time, for comparison with the cached ones.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "varlib/cast.h"
#include "varlib/format_mask.h"
#include "varlib/formatter.h"

namespace {

void format_text(benchmark::State& state, const char* text, const char* mask, tml_variable_type type,
                 uint8_t mode) {
  char out[64];
  for (auto _ : state) {
    const int rc = Format(text, mask, type, mode, out, sizeof out);
    benchmark::DoNotOptimize(rc);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FormatPhone(benchmark::State& state) {
  format_text(state, "5551234567", "(n3) n3-n4", TML_VAR_STRING, FRMT_MODE_FORMAT);
}
BENCHMARK(BM_FormatPhone);

void BM_UnformatPhone(benchmark::State& state) {
  format_text(state, "(555) 123-4567", "(n3) n3-n4", TML_VAR_STRING, FRMT_MODE_DONT_HIDE);
}
BENCHMARK(BM_UnformatPhone);

void BM_FormatAmount(benchmark::State& state) {
  format_text(state, "-1234567", "^-*,000.00", TML_VAR_INT, FRMT_MODE_FORMAT);
}
BENCHMARK(BM_FormatAmount);

void BM_UnformatAmount(benchmark::State& state) {
  format_text(state, "-12,345.67", "^-*,000.00", TML_VAR_INT, 0);
}
BENCHMARK(BM_UnformatAmount);

void BM_FormatDefaultString(benchmark::State& state) {
  format_text(state, "a plain text of thirty-two chars", nullptr, TML_VAR_STRING, FRMT_MODE_FORMAT);
}
BENCHMARK(BM_FormatDefaultString);

void BM_FormatPhoneUncached(benchmark::State& state) {
  char out[64];
  for (auto _ : state) {
    frmt_cache_clear();
    const int rc = Format("5551234567", "(n3) n3-n4", TML_VAR_STRING, FRMT_MODE_FORMAT, out, sizeof out);
    benchmark::DoNotOptimize(rc);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatPhoneUncached);

void BM_FormatDate(benchmark::State& state) {
  tml_datetime dt{2012, 5, 24, 14, 5, 9, 0, 2};
  char out[64];
  for (auto _ : state) {
    const int rc = Format(&dt, "DD.MM.YYYY hh:mm:ss AM/PM", TML_VAR_DATE, FRMT_MODE_FORMAT, out, sizeof out);
    benchmark::DoNotOptimize(rc);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatDate);

// Reading a date also asks the platform for the current time zone.
void BM_UnformatDate(benchmark::State& state) {
  tml_datetime dt{};
  for (auto _ : state) {
    const int rc = Format("24.05.2012 02:05:09 PM", "DD.MM.YYYY hh:mm:ss AM/PM", TML_VAR_DATE, 0, &dt, sizeof dt);
    benchmark::DoNotOptimize(rc);
    benchmark::DoNotOptimize(dt);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnformatDate);

// One key typed into an input: the text so far formatted with placeholders.
void BM_TypingAmount(benchmark::State& state) {
  const char* const typed[] = {"1", "12", "123", "1234", "12345", "123456"};
  char out[64];
  std::size_t k = 0;
  for (auto _ : state) {
    const int hint = VarlibFormatString(out, typed[k], TML_VAR_INT, "^*,000.00", 0, 0);
    benchmark::DoNotOptimize(hint);
    k = (k + 1) % std::size(typed);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypingAmount);

void BM_TypingDate(benchmark::State& state) {
  const char* const typed[] = {"2", "24", "240", "2405", "24052", "240520", "2405201", "24052012"};
  char out[64];
  std::size_t k = 0;
  for (auto _ : state) {
    const int hint = VarlibFormatString(out, typed[k], TML_VAR_DATE, "DD.MM.YYYY", 0, 0);
    benchmark::DoNotOptimize(hint);
    k = (k + 1) % std::size(typed);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypingDate);

// The store's casts: an integer shown through its mask, and read back.
void BM_CastIntToMaskedText(benchmark::State& state) {
  const int32_t value = -1234567;
  char out[32];
  for (auto _ : state) {
    const int size = VarlibGetCastSize(&value, TML_VAR_INT, TML_VAR_STRING, "^-*,000.00");
    const int rc = VarlibCastValue(out, size, TML_VAR_STRING, &value, TML_VAR_INT, "^-*,000.00");
    benchmark::DoNotOptimize(rc);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CastIntToMaskedText);

void BM_CastMaskedTextToInt(benchmark::State& state) {
  int32_t value = 0;
  for (auto _ : state) {
    const int rc = VarlibCastValue(&value, sizeof value, TML_VAR_INT, "-12,345.67", TML_VAR_STRING, "^-*,000.00");
    benchmark::DoNotOptimize(rc);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CastMaskedTextToInt);

}  // namespace
